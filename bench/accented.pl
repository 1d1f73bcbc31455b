#!/usr/bin/perl
# Makes heavily accented inputs for the coverage benchmark from the
# generator's: every 'e' becomes 'é' and every 'o' 'ö', in the label texts
# of a version-4 worksheet and in a dictionary alike, so that nearly every
# label holds letters beyond ASCII and the keywords still match.
#
#   bench/accented.pl sheet IN OUT [16]   a worksheet; with 16, made a
#                                         version-16 worksheet in code page 850
#   bench/accented.pl dict IN OUT         a dictionary, in code page 850
#
# A version-4 worksheet holds its labels in the worksheet set, where 'é' and
# 'ö' are 0xE9 and 0xF6; the dictionary and a version-16 worksheet read
# with --charset=850 hold them as 0x82 and 0x94.
use strict;
use warnings;

my ($what, $in, $out, $version) = @ARGV;
die "usage: accented.pl sheet IN OUT [16] | dict IN OUT\n"
  unless defined $out && ($what eq 'sheet' || $what eq 'dict');
open(my $from, '<:raw', $in) or die "$in: $!\n";
open(my $to, '>:raw', $out) or die "$out: $!\n";
local $/;
my $bytes = <$from>;

if ($what eq 'dict') {
  $bytes =~ tr/eo/\x82\x94/;
  print $to $bytes;
  close $to or die "$out: $!\n";
  exit 0;
}

my $v16 = defined $version && $version eq '16';
my @pieces;
my $at = 0;
while ($at + 4 <= length $bytes) {
  my ($type, $length) = unpack('vv', substr($bytes, $at, 4));
  my $body = substr($bytes, $at + 4, $length);
  if ($type == 0 && $v16) {
    $body = pack('v', 0x1000);
  } elsif ($type == 15) {
    my $text = substr($body, 5);
    if ($v16) {
      $text =~ tr/eo/\x82\x94/;
      $type = 22;
    } else {
      $text =~ tr/eo/\xE9\xF6/;
    }
    $body = substr($body, 0, 5) . $text;
  }
  push @pieces, pack('vv', $type, $length) . $body;
  $at += 4 + $length;
  last if $type == 1;
}
print $to join('', @pieces);
close $to or die "$out: $!\n";
