// The page's core under node, against the native tools: a glossary of
// every character of each code page imported as keyswap-dict import does
// it (the page links its own iconv for these), and one character too many
// refused in the same words; the words left untranslated once changes are
// declined, as keyswap-dict coverage counts them.
//
//   node tests/core_test.mjs CORE_JS KEYSWAP_BIN_DIR
import { execFileSync, spawnSync } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { worksheet } from './worksheets.mjs';

const [coreArg, binArg] = process.argv.slice(2);
if (!coreArg || !binArg) {
  console.error('usage: node tests/core_test.mjs CORE_JS KEYSWAP_BIN_DIR');
  process.exit(2);
}
const createKeyswapCore = createRequire(import.meta.url)(resolve(coreArg));
const work = mkdtempSync(join(tmpdir(), 'keyswap-core-test-'));
let failures = 0;
function check(condition, what) {
  console.log(`${condition ? 'ok' : 'not ok'} - ${what}`);
  if (!condition) failures += 1;
}

// Every character of a code page's upper half, as the native iconv reads it.
function upperHalf(page) {
  const chars = [];
  for (let byte = 0x80; byte <= 0xff; ++byte) {
    try {
      chars.push(execFileSync('iconv', ['-f', `CP${page}`, '-t', 'UTF-8'], { input: Buffer.from([byte]), stdio: 'pipe' }).toString('utf8'));
    } catch {
      // a byte without a character
    }
  }
  return chars;
}

const messages = [];
const core = await createKeyswapCore({ print: (line) => messages.push(line), printErr: (line) => messages.push(line) });
core.ccall('ks_start', null, [], []);

function pageImport(name, text, charset) {
  messages.length = 0;
  core.FS.chdir('/d');
  core.FS.writeFile('/d/' + name, text);
  const status = core.ccall('ks_import', 'number', ['string', 'string', 'string', 'string', 'string'], [name, 'from.dic', 'to.dic', charset, '']);
  core.FS.chdir('/w');
  const read = (file) => (status === 0 ? Buffer.from(core.FS.readFile('/d/' + file)) : null);
  return { status, messages: messages.join('\n'), from: read('from.dic'), to: read('to.dic') };
}

function nativeImport(name, text, charset) {
  writeFileSync(join(work, name), text);
  const run = spawnSync(join(resolve(binArg), 'keyswap-dict'), ['import', `--charset=${charset}`, name, 'from.dic', 'to.dic'], { cwd: work });
  const status = run.status;
  const stderr = run.stderr.toString().trimEnd();
  const read = (file) => (status === 0 ? readFileSync(join(work, file)) : null);
  const result = { status, messages: stderr, from: read('from.dic'), to: read('to.dic') };
  rmSync(join(work, 'from.dic'), { force: true });
  rmSync(join(work, 'to.dic'), { force: true });
  return result;
}

const show = (r) => JSON.stringify({ status: r.status, messages: r.messages.slice(0, 300), to: r.to && r.to.toString('hex').slice(0, 80) });
const same = (a, b) => a.status === b.status && a.messages === b.messages && String(a.from) === String(b.from) && Buffer.compare(a.to || Buffer.alloc(0), b.to || Buffer.alloc(0)) === 0;

for (const page of ['850', '437', '1252']) {
  const chars = upperHalf(page);
  const rows = chars.map((c, i) => `term${i},${c}x${c}`).join('\n');
  const text = `from,to\n${rows}\n`;
  const mine = pageImport(`all-${page}.csv`, text, page);
  const theirs = nativeImport(`all-${page}.csv`, text, page);
  if (!same(mine, theirs)) console.log('# page', show(mine), '\n# native', show(theirs));
  check(chars.length >= 123 && same(mine, theirs), `every character of code page ${page} (${chars.length}) imported as keyswap-dict imports it`);
  const outside = page === '1252' ? '\u2591' : '\u20ac';
  const badText = `source,target\nTotal,Summe\nprice,Pr${outside}is\n`;
  const refused = pageImport(`bad-${page}.csv`, badText, page);
  const nativeRefused = nativeImport(`bad-${page}.csv`, badText, page);
  check(refused.status === 1 && same(refused, nativeRefused), `a character outside code page ${page} refused in keyswap-dict's words: ${refused.messages.split('\n')[0]}`);
}

// ---- the words left untranslated as changes are declined

const examples = join(import.meta.dirname, '..', '..', 'examples');
const dictionaryLines = (name) => readFileSync(join(examples, name), 'latin1').split('\r\n');
const bytes = (text) => Buffer.from(text, 'latin1');

// keyswap-dict coverage --tsv's words table, [[word, count]].
function nativeWords(fromLines, toLines, sheet, rules) {
  writeFileSync(join(work, 'from.dic'), bytes(fromLines.join('\r\n')));
  writeFileSync(join(work, 'to.dic'), bytes(toLines.join('\r\n')));
  writeFileSync(join(work, 'sheet.wsf'), sheet);
  const tsv = execFileSync(join(resolve(binArg), 'keyswap-dict'), ['coverage', '--tsv', ...rules, 'from.dic', 'to.dic', 'sheet.wsf'], { cwd: work }).toString('utf8');
  const table = tsv.split('\n\n').map((block) => block.split('\n').filter(Boolean)).find((lines) => lines[0] === 'word\tcount');
  return table.slice(1).map((line) => line.split('\t')).map(([word, count]) => [word, Number(count)]);
}

// The page's core on the same sheet: translated, covered, then the words
// with the replacements `decline(label, replacement)` picks declined.
function pageWords(fromLines, toLines, sheet, rules, decline) {
  core.FS.writeFile('/d/from.dic', bytes(fromLines.join('\r\n')));
  core.FS.writeFile('/d/to.dic', bytes(toLines.join('\r\n')));
  const loaded = JSON.parse(core.ccall('ks_load_pair', 'string', ['string', 'string'], ['/d/from.dic', '/d/to.dic']));
  const entries = new Map(loaded.keywords.map(([entry, , from]) => [entry, from]));
  core.ccall('ks_set_rules', null, ['number', 'number'], [rules.includes('--keep-case') ? 1 : 0, rules.includes('--skip-quoted') ? 1 : 0]);
  core.ccall('ks_start_batch', null, [], []);
  core.FS.writeFile('/w/sheet.wsf', sheet);
  core.ccall('ks_translate', 'string', ['string'], ['sheet.wsf']);
  const numbers = (data, size) => {
    const at = core.ccall(data, 'number', [], []) >> 2;
    return core.HEAP32.slice(at, at + core.ccall(size, 'number', [], []));
  };
  const labels = numbers('ks_labels', 'ks_labels_size');
  const reps = numbers('ks_replacements', 'ks_replacements_size');
  core.ccall('ks_coverage', 'string', ['string'], ['sheet.wsf']);
  const declined = new Map();
  for (let rep = 0, place = 0; rep * 6 < reps.length; ++rep) {
    place = rep > 0 && reps[rep * 6] === reps[rep * 6 - 6] ? place + 1 : 0;
    const label = labels[reps[rep * 6] * 5];
    if (!decline(label, entries.get(reps[rep * 6 + 3]), place)) continue;
    declined.set(label, [...(declined.get(label) || []), place]);
  }
  const text = [...declined].map(([label, places]) => `${label}:${places.join(',')}`).join(';');
  core.ccall('ks_decline_words', null, ['string', 'string'], ['sheet.wsf', text]);
  const answer = JSON.parse(core.ccall('ks_untranslated_words', 'string', [], []));
  return answer.words.map(([word, count]) => [Buffer.from(word, 'latin1').toString('utf8'), count]);
}

const withoutLine = (lines, keyword) => lines.filter((line, i) => dictionaryLines('english.dic')[i] !== keyword);
const english = dictionaryLines('english.dic');
const german = dictionaryLines('german.dic');
const sheet = worksheet(["'Subtotal f\xfcr Gr\xf6\xdfe", "'Total \"total\" Subtotal", "'{quit} and {QUIT} Name", "'Name: Total"]);
// A keyword declined everywhere leaves what a dictionary without it leaves;
// declining one change of a label adds its keyword's word once.
const plusOne = (words, wanted) => {
  const counts = new Map(words);
  counts.set(wanted, (counts.get(wanted) || 0) + 1);
  return [...counts].sort((a, b) => b[1] - a[1] || (a[0] < b[0] ? -1 : a[0] > b[0] ? 1 : 0));
};
const wordCases = [
  ['{quit} declined everywhere', [], (label, keyword) => keyword === '{quit}', nativeWords(withoutLine(english, '{quit}'), withoutLine(german, '{quit}'), sheet, [])],
  ['total declined everywhere, text in quotes skipped', ['--skip-quoted'], (label, keyword) => keyword === 'total', nativeWords(withoutLine(english, 'total'), withoutLine(german, 'total'), sheet, ['--skip-quoted'])],
  ['subtotal declined before German letters, case kept', ['--keep-case'], (label, keyword) => keyword === 'subtotal', nativeWords(withoutLine(english, 'subtotal'), withoutLine(german, 'subtotal'), sheet, ['--keep-case'])],
  ['the first of a label\'s changes declined', [], (label, keyword, place) => label === 1 && place === 0, plusOne(nativeWords(english, german, sheet, []), 'total')],
  ['nothing declined', [], () => false, nativeWords(english, german, sheet, [])],
];
for (const [what, rules, decline, wanted] of wordCases) {
  const got = pageWords(english, german, sheet, rules, decline);
  check(JSON.stringify(got) === JSON.stringify(wanted), `the words left untranslated, ${what}: ${JSON.stringify(got)}${JSON.stringify(got) === JSON.stringify(wanted) ? '' : ' against ' + JSON.stringify(wanted)}`);
}

// Asked again as choices change, the core keeps the declines it was sent
// (an empty text forgets a sheet's) and does not count a sheet whose
// declines did not change again: the answers must be those of a fresh
// count, which a new coverage starts.
{
  const sheets = { 'a.wsf': worksheet(["'Total Name", "'Subtotal"]), 'b.wsf': worksheet(["'Total {quit}", "'Name"]) };
  core.ccall('ks_start_batch', null, [], []);
  for (const [name, content] of Object.entries(sheets)) {
    core.FS.writeFile('/w/' + name, content);
    core.ccall('ks_translate', 'string', ['string'], [name]);
  }
  const cover = () => core.ccall('ks_coverage', 'string', ['string'], [Object.keys(sheets).join('\n')]);
  const ask = (declines) => {
    for (const [name, text] of Object.entries(declines)) core.ccall('ks_decline_words', null, ['string', 'string'], [name, text]);
    return core.ccall('ks_untranslated_words', 'string', [], []);
  };
  cover();
  // What the page sends at each step: only what changed.
  const sent = [{ 'a.wsf': '0:0', 'b.wsf': '0:1' }, { 'b.wsf': '0:0,1' }, { 'b.wsf': '' }, { 'a.wsf': '0:0,1;1:0', 'b.wsf': '1:0' }];
  const steps = [{ 'a.wsf': '0:0', 'b.wsf': '0:1' }, { 'a.wsf': '0:0', 'b.wsf': '0:0,1' }, { 'a.wsf': '0:0' }, { 'a.wsf': '0:0,1;1:0', 'b.wsf': '1:0' }];
  const asked = sent.map(ask);
  const fresh = steps.map((declines) => {
    cover();
    return ask(declines);
  });
  check(asked.every((answer, i) => answer === fresh[i]) && new Set(asked).size === steps.length, `words asked again as declines change are those of a fresh count (${asked.length} steps)`);
}

rmSync(work, { recursive: true, force: true });
console.log(failures ? `${failures} failed` : 'all passed');
process.exit(failures ? 1 : 0);
