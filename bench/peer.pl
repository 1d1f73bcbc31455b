#!/usr/bin/perl
# The same text translation as `keyswap -IN OUT FROM TO`, written as well as
# perl allows, to compare against:
#
#   perl peer.pl IN OUT FROM TO
#
# All keywords go into one alternation, longest first and in line order
# among equal lengths, which perl compiles into a trie; at a position the
# first alternative whose boundaries hold is therefore the longest keyword
# that passes, then the earliest line. Matching runs on an ASCII-lowercased
# copy of each block (much faster than /i), and each match is looked up in a
# hash from lowercased keyword to replacement. Blocks are cut after an LF:
# no keyword holds an LF, so no match spans a cut and the byte before a
# block, being an LF, never makes a word boundary fail.
#
# Boundaries: an occurrence fails when its first byte and the byte before it
# are both ASCII letters or digits, or when the byte after it is one.
#
# Dictionary lines follow the same text conventions: CR LF or LF line ends,
# a byte 0x1A ends the file, an empty to-line stands for the from-line as
# written, and a keyword past the end of the to dictionary is left as it
# stands in the text. (Lines longer than 117 bytes, which the command reads
# in pieces, do not occur in the benchmark dictionaries and are not split.)
use strict;
use warnings;

@ARGV == 4 or die "usage: peer.pl IN OUT FROM TO\n";
my ($in_name, $out_name, $from_name, $to_name) = @ARGV;

sub read_lines {
  my ($name) = @_;
  open(my $fh, '<:raw', $name) or die "$name: $!\n";
  local $/;
  my $all = <$fh> // '';
  close($fh);
  $all =~ s/\x1A.*//s;
  my @lines = split(/\r?\n/, $all, -1);
  pop(@lines) if @lines && $lines[-1] eq '';
  return @lines;
}

my @from = read_lines($from_name);
my @to = read_lines($to_name);

# Lowercased keyword => replacement, the first line of equal keywords
# winning; undef keeps the occurrence as it stands.
my %replacement;
my @keywords;
for my $line (0 .. $#from) {
  (my $keyword = $from[$line]) =~ tr/A-Z/a-z/;
  next if $keyword eq '' || exists $replacement{$keyword};
  my $to = $line <= $#to ? ($to[$line] eq '' ? $from[$line] : $to[$line]) : undef;
  $replacement{$keyword} = $to;
  push(@keywords, [$keyword, $line]);
}
my @ordered = map { quotemeta($_->[0]) }
  sort { length($b->[0]) <=> length($a->[0]) || $a->[1] <=> $b->[1] } @keywords;

open(my $in, '<:raw', $in_name) or die "$in_name: $!\n";
open(my $out, '>:raw', $out_name) or die "$out_name: $!\n";

if (!@ordered) {
  my $block;
  print {$out} $block while read($in, $block, 1 << 20);
  close($out) or die "$out_name: $!\n";
  exit 0;
}

my $alternation = join('|', @ordered);
my $pattern = qr/(?:(?<![a-z0-9])|(?![a-z0-9]))($alternation)(?![a-z0-9])/;

my $carry = '';
my $eof = 0;
while (!$eof) {
  my $got = read($in, my $chunk, 1 << 20);
  die "$in_name: $!\n" unless defined $got;
  my $block = $carry . $chunk;
  if ($got == 0) {
    $eof = 1;
    $carry = '';
  } else {
    my $cut = rindex($block, "\n") + 1;
    $carry = substr($block, $cut);
    substr($block, $cut) = '';
  }
  next if $block eq '';
  (my $lower = $block) =~ tr/A-Z/a-z/;
  my $copied = 0;
  my $result = '';
  while ($lower =~ /$pattern/g) {
    my $start = $-[1];
    my $end = $+[1];
    my $to = $replacement{$1};
    $result .= substr($block, $copied, $start - $copied);
    $result .= defined($to) ? $to : substr($block, $start, $end - $start);
    $copied = $end;
  }
  $result .= substr($block, $copied);
  print {$out} $result;
}
close($out) or die "$out_name: $!\n";
