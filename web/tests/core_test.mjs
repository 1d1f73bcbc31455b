// The page's core under node, against the native tools: a glossary of
// every character of each code page imported as keyswap-dict import does
// it (the page links its own iconv for these), and one character too many
// refused in the same words.
//
//   node tests/core_test.mjs CORE_JS KEYSWAP_BIN_DIR
import { execFileSync, spawnSync } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';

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
rmSync(work, { recursive: true, force: true });
console.log(failures ? `${failures} failed` : 'all passed');
process.exit(failures ? 1 : 0);
