// The figures the page shows as the choices change, on a small file in the
// core's layout: a replacement that writes the keyword's own bytes changes
// no label, a label changes while one of its changing replacements is
// accepted, declines lengthen or shorten a label against its limit, and
// what the core is sent names labels by their number; choices carried over
// to a translation under other rules.
//
//   node tests/choices_test.mjs
import {
  carryChoices,
  chooseAll,
  chooseFile,
  chooseKeyword,
  chooseLabel,
  declinedText,
  fileFigures,
  keywordCounts,
  makeChoices,
  prepareFile,
  rememberChoices,
} from '../src/choices.js';

let failures = 0;
function check(condition, what) {
  console.log(`${condition ? 'ok' : 'not ok'} - ${what}`);
  if (!condition) failures += 1;
}

// Labels: number, record, column, row, text length. Replacements: label,
// start, length, entry, written, same bytes.
function makeFile() {
  const file = {
    path: 'a.wsf',
    state: 'translated',
    labels: 9,
    limit: 20,
    spots: Int32Array.from([2, 4, 0, 3, 5, /**/ 5, 10, 3, 0, 17, /**/ 7, 12, 3, 2, 22]),
    reps: Int32Array.from([
      0, 1, 4, 11, 4, 1, // 'Name -> 'Name: the same bytes
      1, 1, 5, 8, 9, 0, // {copy -> {kopieren
      1, 14, 4, 10, 6, 0, // {let -> {setze
      2, 1, 6, 6, 3, 0, // {quit} -> {x}: shorter
    ]),
  };
  prepareFile(file);
  return file;
}

const cases = [
  ['all accepted', () => {}, { changed: 2, replacements: 4, declined: 0, long: [1] }],
  ['the label with two changes keeps one', (f) => (f.declined[1] = 1), { changed: 2, replacements: 3, declined: 1, long: [] }],
  ['both changes of a label declined', (f) => chooseLabel(f, 1, false), { changed: 1, replacements: 2, declined: 2, long: [] }],
  ['a shorter replacement declined lengthens its label', (f) => chooseLabel(f, 2, false), { changed: 1, replacements: 3, declined: 1, long: [1, 2] }],
  ['the file declined', (f) => chooseFile(f, false), { changed: 0, replacements: 0, declined: 4, long: [2] }],
];
for (const [what, choose, wanted] of cases) {
  const file = makeFile();
  choose(file);
  const got = fileFigures(file);
  const summary = { changed: got.changed, replacements: got.replacements, declined: got.declined, long: got.long.map((l) => l.label) };
  check(JSON.stringify(summary) === JSON.stringify(wanted), `${what}: ${JSON.stringify(summary)}`);
}

{
  const files = [makeFile(), makeFile()];
  const choices = makeChoices();
  chooseKeyword(choices, files, 10, false);
  check(declinedText(files[0]) === '5:1' && declinedText(files[1]) === '5:1', 'a keyword declined in every file, named by label number and place');
  check(keywordCounts(files).get(10) === undefined && keywordCounts(files).get(8) === 2, 'the keyword counts follow');
  chooseLabel(files[0], 1, false);
  check(declinedText(files[0]) === '5:0,1', 'a label declined after its keyword: every replacement of it');
  chooseAll(choices, files, true);
  check(declinedText(files[0]) === '' && choices.neverKeywords.size === 0, 'all accepted again');
}

// The same file translated again under other rules: the rejections made
// carry over to the changes found again, matched by label, place and
// keyword, whatever their place in the label's list.
{
  // Label 5's {copy stays; a new {if found before it (quotes no longer
  // skipped) moves it to the label's second place. Label 7's {quit} is no
  // longer made; label 9 is new.
  const again = () => {
    const file = {
      path: 'a.wsf',
      state: 'translated',
      labels: 9,
      limit: 20,
      spots: Int32Array.from([2, 4, 0, 3, 5, /**/ 5, 10, 3, 0, 17, /**/ 9, 14, 3, 4, 8]),
      reps: Int32Array.from([
        0, 1, 4, 11, 4, 1, // 'Name
        1, 0, 1, 12, 3, 0, // {if, new
        1, 1, 5, 8, 9, 0, // {copy
        1, 14, 4, 10, 6, 0, // {let
        2, 1, 4, 10, 6, 0, // {let, new
      ]),
    };
    prepareFile(file);
    return file;
  };
  const flags = (file) => [...file.declined].join('');
  const cases = [
    ['one change of a label, found again at another place', (f) => (f.declined[1] = 1), '00100', 0],
    ['a change no longer made is counted as lost', (f) => chooseLabel(f, 2, false), '00000', 1],
    ['a file declined whole stays declined, new changes too', (f) => chooseFile(f, false), '11111', 0],
    ['a keyword never replaced covers its new changes and is not lost', (f, c) => chooseKeyword(c, [f], 10, false), '00011', 0],
    ['a change accepted against its keyword stays accepted', (f, c) => { chooseKeyword(c, [f], 10, false); f.declined[2] = 0; }, '00001', 0],
  ];
  for (const [what, choose, wanted, lost] of cases) {
    const choices = makeChoices();
    const before = makeFile();
    choose(before, choices);
    const remembered = rememberChoices([before]);
    const after = again();
    const lostCount = carryChoices(remembered, choices, [after]);
    check(flags(after) === wanted && lostCount === lost, `carried over, ${what}: ${flags(after)}, ${lostCount} lost`);
  }
  const gone = makeFile();
  chooseLabel(gone, 1, false);
  const failed = { path: 'a.wsf', state: 'failed' };
  check(carryChoices(rememberChoices([gone]), makeChoices(), [failed]) === 2, 'the rejections of a file that no longer translates are lost');
}
console.log(failures ? `${failures} failed` : 'all passed');
process.exit(failures ? 1 : 0);
