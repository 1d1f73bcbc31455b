// The page in a real browser: Debian's chromium, headless, driven through
// puppeteer-core, the page opened from disk.
//
//   node tests/browser_test.mjs PAGE KEYSWAP_BIN_DIR OUTPUT_DIR
//
// It opens the bundled example, then a generated folder of worksheets with
// a few bad ones, rejects one keyword and one label, saves the zip and the
// report, and compares every saved file with what keyswap-batch writes
// (the words left untranslated following the rejections); it opens a folder
// through the page's own button and by dropping it, keeps rejections
// across a change of the rules; it
// checks that the page asks for nothing beyond its own file, that label
// texts and file names are shown as text only, that axe-core finds nothing
// at a desktop's and a phone's width, and that everything works from the
// keyboard; screenshots go to OUTPUT_DIR.
import { execFileSync } from 'node:child_process';
import { existsSync, mkdirSync, mkdtempSync, readFileSync, readdirSync, rmSync, writeFileSync } from 'node:fs';
import { createServer } from 'node:http';
import { tmpdir } from 'node:os';
import { dirname, join, resolve } from 'node:path';
import { pathToFileURL, fileURLToPath } from 'node:url';
import { otherRecords, worksheet } from './worksheets.mjs';

const web = join(dirname(fileURLToPath(import.meta.url)), '..');
const root = join(web, '..');
const [pageArg, binArg, outputArg] = process.argv.slice(2);
const CHROMIUM = process.env.KEYSWAP_CHROMIUM || '/usr/bin/chromium';
if (!pageArg || !binArg || !outputArg) {
  console.error('usage: node tests/browser_test.mjs PAGE KEYSWAP_BIN_DIR OUTPUT_DIR');
  process.exit(2);
}
if (!existsSync(CHROMIUM)) {
  console.log(`SKIP: no browser at ${CHROMIUM}; install Debian's chromium (apt-get install chromium)`);
  process.exit(0);
}
let puppeteer;
let unzipSync;
try {
  ({ default: puppeteer } = await import('puppeteer-core'));
  ({ unzipSync } = await import('fflate'));
} catch {
  console.log(`SKIP: the page's node packages are missing; run 'npm ci' in ${web}`);
  process.exit(0);
}
const page_file = resolve(pageArg);
const bin = resolve(binArg);
const output = resolve(outputArg);
mkdirSync(output, { recursive: true });
const work = mkdtempSync(join(tmpdir(), 'keyswap-web-test-'));

let failures = 0;
function check(condition, what) {
  if (condition) {
    console.log(`ok - ${what}`);
  } else {
    failures += 1;
    console.log(`not ok - ${what}`);
  }
}

// ---- the fixture: a folder of worksheets, and what keyswap-batch makes of it

const XSS_LABEL = "'<script>window.__xss=1</script><img src=x onerror=\"window.__xss=2\">";
const XSS_NAME = '<img src=x onerror=window.__xss=3>.wsf';

function makeFolder() {
  const folder = join(work, 'in', 'sheets');
  const texts = (i) => [
    "'Quarterly report " + i,
    "'Total",
    "'{copy A1..B5}{let C1,3}",
    "'{goto} C9~{blank D1}" + (i % 5 === 0 ? '{quit}' : ''),
    "'Subtotal f\xfcr Gr\xf6\xdfe",
    i % 10 === 0 ? XSS_LABEL : "'Subtotal",
    "'{if A1>0}{branch \\x}",
  ];
  for (let i = 0; i < 300; ++i) {
    const sub = join(folder, `q${i % 4}`, i % 2 ? 'east' : 'west');
    mkdirSync(sub, { recursive: true });
    writeFileSync(join(sub, `sheet-${String(i).padStart(3, '0')}.wsf`), worksheet(texts(i), { version: i % 3 ? 0x0404 : 0x1000 }));
  }
  const bad = join(folder, 'bad');
  mkdirSync(bad, { recursive: true });
  const whole = worksheet(texts(1));
  writeFileSync(join(bad, 'cut-short.wsf'), whole.subarray(0, whole.length - 9));
  writeFileSync(join(bad, 'version-6.wsf'), worksheet(texts(2), { version: 0x0600 }));
  writeFileSync(join(bad, 'notes.txt'), 'Total and Subtotal\n');
  writeFileSync(join(bad, XSS_NAME), worksheet([XSS_LABEL, "'Total"]));
  // 237 characters, 242 once translated: past what a version-4 worksheet allows.
  writeFileSync(join(folder, 'long.wsf'), worksheet(["'" + 'ab '.repeat(76) + 'Subtotal', "'Name"]));
  return folder;
}

function runBatch(folder) {
  const out = join(work, 'batch');
  const report = join(work, 'batch-report.tsv');
  try {
    execFileSync(join(bin, 'keyswap-batch'), ['-o', out, `--report=${report}`, join(root, 'examples', 'english.dic'), join(root, 'examples', 'german.dic'), 'sheets'], {
      cwd: dirname(folder),
      stdio: 'pipe',
    });
  } catch {
    // Bad files make the batch's status 1; the report says which.
  }
  const rows = readFileSync(report, 'utf8').trim().split('\n').slice(1).map((line) => line.split('\t'));
  return { out, rows: new Map(rows.map((row) => [row[0], row])) };
}

function listing(bytes, name) {
  const file = join(work, 'listings', name.replaceAll('/', '_'));
  mkdirSync(dirname(file), { recursive: true });
  writeFileSync(file, bytes);
  execFileSync(join(bin, 'keyswap'), [file], { cwd: dirname(file), stdio: 'pipe' });
  const text = readFileSync(file.replace(/\.wsf$/, '.lst'), 'latin1');
  return text.split('\r\n\r\n').slice(0, -1);
}

// ---- the browser ------------------------------------------------------------

async function launch(language = 'en-US') {
  const args = [
    '--headless',
    '--disable-gpu',
    '--disable-quic',
    '--no-first-run',
    '--disable-background-networking',
    '--disable-component-update',
    '--disable-sync',
    `--user-data-dir=${mkdtempSync(join(work, 'profile-'))}`,
    `--lang=${language}`,
  ];
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
  return puppeteer.launch({ executablePath: CHROMIUM, headless: true, args, protocolTimeout: 120000 });
}

// Every request the page makes, and where downloads go.
async function openPage(browser, downloads) {
  const page = await browser.newPage();
  const requests = [];
  page.on('request', (request) => requests.push(request.url()));
  page.on('pageerror', (error) => console.log(`# page error: ${error.message}`));
  const session = await page.createCDPSession();
  mkdirSync(downloads, { recursive: true });
  await session.send('Browser.setDownloadBehavior', { behavior: 'allow', downloadPath: downloads });
  await page.setViewport({ width: 1280, height: 900 });
  await page.goto(pathToFileURL(page_file).href);
  await page.waitForSelector('body[data-ready="true"]', { timeout: 30000 });
  return { page, requests };
}

async function translated(page, after) {
  await page.waitForFunction((n) => Number(document.body.dataset.translated || 0) > n, { timeout: 60000 }, after);
  return page.evaluate(() => Number(document.body.dataset.translated));
}

const count = () => Number(document.body.dataset.translated || 0);

async function figure(page, name) {
  return page.$eval(`#figure-${name}`, (element) => element.textContent.replace(/\D/g, ''));
}

async function waitForDownload(folder, name) {
  const file = join(folder, name);
  for (let i = 0; i < 200; ++i) {
    if (existsSync(file) && !readdirSync(folder).some((entry) => entry.endsWith('.crdownload'))) return readFileSync(file);
    await new Promise((done) => setTimeout(done, 100));
  }
  throw new Error(`no download ${name}`);
}

async function axe(page, width, height, what = 'the bundled example') {
  await page.setViewport({ width, height });
  const source = readFileSync(join(web, 'node_modules', 'axe-core', 'axe.min.js'), 'utf8');
  await page.evaluate(source);
  const result = await page.evaluate(async () => {
    const found = await window.axe.run(document, { resultTypes: ['violations'] });
    return found.violations.map((v) => `${v.id}: ${v.nodes.length} (${v.nodes[0].target.join(' ')})`);
  });
  check(result.length === 0, `axe-core finds no violation at ${width}x${height}, ${what}${result.length ? ': ' + result.join('; ') : ''}`);
}

function onlyOwnRequests(requests, what) {
  const own = pathToFileURL(page_file).href;
  const other = requests.filter((url) => url !== own && !url.startsWith('blob:') && !url.startsWith('data:'));
  check(other.length === 0, `${what}: no request beyond the page's own file${other.length ? ': ' + other.join(' ') : ''}`);
}

// ---- the passes ---------------------------------------------------------------

async function examplePass(browser) {
  const { page, requests } = await openPage(browser, join(work, 'downloads-example'));
  const before = await page.evaluate(count);
  await page.click('#open-example');
  await translated(page, before);
  // keyswap-dict coverage --tsv on the bundled example: 11 labels, 7 changed, 13 replacements.
  const figures = [await figure(page, 'labels'), await figure(page, 'labelsChanged'), await figure(page, 'replacements')];
  check(figures.join(' ') === '11 7 13', `the bundled example: 11 labels, 7 changed, 13 replacements (got ${figures.join(' ')})`);
  await page.waitForSelector('#changes mark');
  const shown = await page.$$eval('#changes td', (cells) => cells.map((c) => c.textContent).join('\n'));
  check(shown.includes('[Subtotal→Zwischensumme]'), 'a replacement is marked as [before→after]');
  await page.select('#language', 'de');
  check((await page.$eval('#open-example', (b) => b.textContent)) === 'Mitgeliefertes Beispiel öffnen', 'the page switches to German');
  await page.select('#language', 'en');
  await page.click('#save-zip');
  const zip = unzipSync(await waitForDownload(join(work, 'downloads-example'), 'keyswap-translated.zip'));
  const expected = join(work, 'example-batch');
  execFileSync(join(bin, 'keyswap-batch'), ['-o', expected, 'english.dic', 'german.dic', 'macros.wsf'], { cwd: join(root, 'examples'), stdio: 'pipe' });
  check(Buffer.from(zip['macros.wsf'] || []).equals(readFileSync(join(expected, 'macros.wsf'))), 'the example saved holds the bytes keyswap-batch writes');
  onlyOwnRequests(requests, 'the example');
  await page.screenshot({ path: join(output, 'keyswap-1280x900.png') });
  await axe(page, 1280, 900);
  await page.setViewport({ width: 390, height: 844 });
  await page.screenshot({ path: join(output, 'keyswap-390x844.png') });
  await axe(page, 390, 844);
  await page.evaluate(() => document.getElementById('summary-heading').scrollIntoView());
  await page.screenshot({ path: join(output, 'keyswap-summary-390x844.png') });
  await page.setViewport({ width: 1280, height: 900 });
  await page.click('button[data-key="label:macros.wsf:4"]');
  await page.evaluate(() => document.getElementById('summary-heading').scrollIntoView());
  await page.screenshot({ path: join(output, 'keyswap-changes-1280x900.png') });
  await page.close();
}

async function folderPass(browser, folder, batch) {
  const downloads = join(work, 'downloads-folder');
  const { page, requests } = await openPage(browser, downloads);
  const dictionaries = [['#from-input', 'english.dic'], ['#to-input', 'german.dic']];
  for (const [input, name] of dictionaries) {
    const handle = await page.$(input);
    await handle.uploadFile(join(root, 'examples', name));
  }
  await page.waitForFunction(() => document.getElementById('dictionary-state').textContent.includes('keywords'));
  const before = await page.evaluate(count);
  const started = Date.now();
  // The button opens the browser's folder chooser, which takes the folder.
  const [chooser] = await Promise.all([page.waitForFileChooser(), page.click('#open-folder')]);
  await chooser.accept([folder]);
  await translated(page, before);
  console.log(`# ${readdirSync(folder, { recursive: true }).length} entries opened and shown in ${Date.now() - started} ms`);
  await page.click('#save-report');
  const firstReport = (await waitForDownload(downloads, 'keyswap-report.tsv')).toString('utf8');
  rmSync(join(downloads, 'keyswap-report.tsv'));
  const accepted = await compareCoverage(page, firstReport, batch);

  // Reject one keyword everywhere and one label of one file.
  await page.click(`button[data-key="keyword:${await keywordEntry(page, '{quit}')}"]`);
  const target = 'sheets/q1/east/sheet-001.wsf';
  await page.click(`button[data-key="show:${target}"]`);
  await page.waitForSelector(`button[data-key="label:${target}:1"]`);
  const letters = await page.$$eval('#changes td', (cells) => cells.map((c) => c.textContent));
  check(letters.includes("'[Subtotal→Zwischensumme] für Größe"), 'a version-4 label is shown in its own letters');
  const words = await page.$$eval('#words td', (cells) => cells.map((c) => c.textContent));
  check(words.includes('größe'), `the words no keyword covered in their letters too (${words.slice(0, 6).join(' ')})`);
  const wordsBefore = await page.evaluate(() => document.body.dataset.words);
  await page.click(`button[data-key="label:${target}:1"]`);
  check((await figure(page, 'rejectedCount')) === '61', 'the figures follow the choices: 60 {quit} and one Total rejected');
  // What the rejections leave stands untranslated in the saved files.
  const redrawn = await page
    .waitForFunction((was) => document.body.dataset.words !== was && !document.getElementById('words').hasAttribute('aria-busy'), { timeout: 30000 }, wordsBefore)
    .then(() => true, () => false);
  const wordsLeft = new Map(accepted);
  wordsLeft.set('quit', (wordsLeft.get('quit') || 0) + 60);
  wordsLeft.set('total', (wordsLeft.get('total') || 0) + 1);
  const wantedWords = byFrequency(wordsLeft).slice(0, 200);
  const shownWords = await shownWordList(page);
  check(
    redrawn && JSON.stringify(shownWords) === JSON.stringify(wantedWords),
    `the words left untranslated follow the rejections: coverage's with quit 60 and total 1 more${redrawn ? '' : ' (never drawn again)'}${JSON.stringify(shownWords) === JSON.stringify(wantedWords) ? '' : ': ' + JSON.stringify(shownWords.slice(0, 8)) + ' against ' + JSON.stringify(wantedWords.slice(0, 8))}`,
  );

  const xss = await page.evaluate(() => [window.__xss === undefined, document.querySelectorAll('main img, main script').length]);
  check(xss[0] && xss[1] === 0, `label texts and file names are shown as text only (${xss})`);
  const shownName = await page.$$eval('#files td', (cells) => cells.some((c) => c.textContent === 'sheets/bad/<img src=x onerror=window.__xss=3>.wsf'));
  check(shownName, 'a file name with markup is shown as written');

  await page.evaluate(() => document.getElementById('files-heading').scrollIntoView());
  await page.screenshot({ path: join(output, 'keyswap-folder-1280x900.png') });
  await page.select('#language', 'de');
  await axe(page, 390, 844, 'the folder, failures and rejections shown, in German');
  await page.setViewport({ width: 1280, height: 900 });
  await page.select('#language', 'en');
  await page.click('#save-zip');
  const zip = unzipSync(await waitForDownload(downloads, 'keyswap-translated.zip'));
  await page.click('#save-report');
  const report = (await waitForDownload(downloads, 'keyswap-report.tsv')).toString('utf8');
  compareSaved(zip, report, batch, target);
  // Every change accepted again, then the keyword alone rejected: the
  // words follow each step.
  const steps = [
    ['#accept-all', accepted],
    [`button[data-key="keyword:${await keywordEntry(page, '{quit}')}"]`, [...accepted, ['quit', 60]]],
  ];
  for (const [button, counts] of steps) {
    const was = await page.evaluate(() => document.body.dataset.words);
    await page.click(button);
    const drawn = await page
      .waitForFunction((before) => document.body.dataset.words !== before && !document.getElementById('words').hasAttribute('aria-busy'), { timeout: 30000 }, was)
      .then(() => true, () => false);
    const wanted = byFrequency(new Map(counts)).slice(0, 200);
    const shown = await shownWordList(page);
    check(drawn && JSON.stringify(shown) === JSON.stringify(wanted), `${button.startsWith('#') ? 'all accepted again' : 'then {quit} rejected alone'}: the words as coverage counts them${drawn ? '' : ' (never drawn again)'}`);
  }
  onlyOwnRequests(requests, 'the folder');
  await page.close();
}

// Words as coverage lists them: the most frequent first, equal counts by
// their bytes.
function byFrequency(counts) {
  return [...counts].sort((a, b) => b[1] - a[1] || Buffer.compare(Buffer.from(a[0]), Buffer.from(b[0])));
}

async function shownWordList(page) {
  return page.$$eval('#words tbody tr', (rows) => rows.map((row) => [row.children[0].textContent, Number(row.children[1].textContent.replace(/\D/g, ''))]));
}

// The page's figures are keyswap-dict coverage --tsv's: per file labels,
// labels changed and replacements, the labels past their limit, and the
// words no keyword covered, which it returns ([word, count]).
async function compareCoverage(page, report, batch) {
  const translatedPaths = [...batch.rows].filter(([, row]) => row[1] === 'translated').map(([path]) => path);
  const written = execFileSync(
    join(bin, 'keyswap-dict'),
    ['coverage', '--tsv', join(root, 'examples', 'english.dic'), join(root, 'examples', 'german.dic'), ...translatedPaths],
    { cwd: join(work, 'in'), maxBuffer: 1 << 26 },
  );
  const tsv = written.toString('latin1');
  const tables = tsv.split('\n\n').map((block) => block.split('\n').filter(Boolean).slice(1).map((line) => line.split('\t')));
  const wanted = new Map(tables[0].map(([file, labels, changed, replacements]) => [file, [labels, changed, replacements].join(' ')]));
  const shown = new Map(report.trim().split('\n').slice(1).map((line) => line.split('\t')).map((row) => [row[0], row.slice(2, 5).join(' ')]));
  const differing = translatedPaths.filter((path) => wanted.get(path) !== shown.get(path));
  check(differing.length === 0, `per file, the figures of keyswap-dict coverage --tsv${differing.length ? ': ' + differing.slice(0, 3).map((p) => `${p} ${shown.get(p)} against ${wanted.get(p)}`).join('; ') : ''}`);
  const perKeyword = await page.$$eval('#keywords tbody tr', (rows) => rows.map((row) => [...row.children].slice(0, 5).map((c) => c.textContent.replace(/,/g, ''))));
  const used = perKeyword.filter((row) => row[3] !== '0').map((row) => [row[0], row[1], row[3]].join(' '));
  const unused = perKeyword.filter((row) => row[4] === 'not used').map((row) => [row[0], row[1]].join(' '));
  check(used.join() === tables[1].map((row) => row.join(' ')).join() && unused.join() === tables[2].map((row) => row.join(' ')).join(), `replacements per keyword and the keywords never used, as coverage counts them (${used.length} used, ${unused.length} not)`);
  const long = tables[tables.length - 1].map((row) => row.join(' '));
  const longShown = await page.$$eval('#long-labels tbody tr', (rows) => rows.map((row) => [...row.children].map((c) => c.textContent.replace(/[^\w./<>=-]/g, '')).join(' ')));
  check(long.length === 1 && longShown.join() === long.join(), `the labels past their limit, as coverage lists them: ${longShown.join()} against ${long.join()}`);
  const wordsTable = written.toString('utf8').split('\n\n').map((block) => block.split('\n').filter(Boolean)).find((lines) => lines[0] === 'word\tcount');
  const words = wordsTable.slice(1).map((line) => line.split('\t')).map(([word, number]) => [word, Number(number)]);
  const shownWords = await shownWordList(page);
  check(JSON.stringify(shownWords) === JSON.stringify(words.slice(0, 200)), `every change accepted, the words no keyword covered as coverage lists them (${shownWords.length} shown)`);
  return words;
}

// Saving into a folder writes the files under their folders. The
// browser's picker needs a person, so the test hands the page a folder of
// the page's own private file system instead (which a page from disk has
// none of).
async function compareFolderSave(page, expected) {
  const available = await page.evaluate(async () => {
    if (!window.showDirectoryPicker || !navigator.storage || !navigator.storage.getDirectory) return false;
    try {
      const root = await navigator.storage.getDirectory();
      window.showDirectoryPicker = async () => root.getDirectoryHandle('picked', { create: true });
      return true;
    } catch {
      return false;
    }
  });
  if (!available) {
    console.log('# SKIP saving into a folder: this browser has no private file system to stand in for the picker');
    return;
  }
  await page.evaluate(() => {
    document.getElementById('save-state').textContent = '';
  });
  await page.click('#save-folder');
  await page.waitForFunction(() => document.getElementById('save-state').textContent !== '', { timeout: 60000 });
  const written = await page.evaluate(async () => {
    const files = {};
    async function walk(folder, prefix) {
      for await (const [name, handle] of folder.entries()) {
        if (handle.kind === 'directory') await walk(handle, prefix + name + '/');
        else {
          const bytes = new Uint8Array(await (await handle.getFile()).arrayBuffer());
          let binary = '';
          for (let i = 0; i < bytes.length; i += 0x8000) binary += String.fromCharCode(...bytes.subarray(i, i + 0x8000));
          files[prefix + name] = btoa(binary);
        }
      }
    }
    await walk(await (await navigator.storage.getDirectory()).getDirectoryHandle('picked'), '');
    return files;
  });
  const paths = Object.keys(expected).sort();
  const same = paths.length === Object.keys(written).length && paths.every((path) => written[path] === expected[path].toString('base64'));
  check(same, `saved into a folder: the ${paths.length} files under their folders as keyswap-batch writes them (got ${Object.keys(written).length})`);
}

async function keywordEntry(page, keyword) {
  return page.$$eval(
    '#keywords tr',
    (rows, wanted) => {
      const row = rows.find((r) => r.children[1] && r.children[1].textContent === wanted);
      return row.querySelector('button').dataset.key.split(':')[1];
    },
    keyword,
  );
}

function compareSaved(zip, report, batch, target) {
  let same = 0;
  let throughListings = 0;
  const problems = [];
  for (const [path, row] of batch.rows) {
    const status = row[1];
    const batchFile = join(batch.out, path);
    if (status !== 'translated') {
      if (zip[path]) problems.push(`${path}: saved though keyswap-batch did not translate it`);
      continue;
    }
    const saved = zip[path] ? Buffer.from(zip[path]) : null;
    if (!saved) {
      problems.push(`${path}: not saved`);
      continue;
    }
    const expected = readFileSync(batchFile);
    const original = readFileSync(join(work, 'in', path));
    const hasQuit = original.includes(Buffer.from('{quit}'));
    if (!hasQuit && path !== target) {
      if (saved.equals(expected)) same += 1;
      else problems.push(`${path}: differs from keyswap-batch's output`);
      continue;
    }
    // Rejected: the {quit} as it stood, the rejected label as it was, every
    // other label as keyswap-batch wrote it, and the records beside them.
    const savedLabels = listing(saved, 'saved/' + path);
    const batchLabels = listing(expected, 'batch/' + path);
    const originalLabels = listing(original, 'original/' + path);
    const wanted = batchLabels.map((label, i) => (path === target && i === 1 ? originalLabels[i] : label.replaceAll('{ende}', '{quit}')));
    const labelsMatch = savedLabels.length === wanted.length && savedLabels.every((label, i) => label === wanted[i]);
    const recordsMatch = otherRecords(saved).join() === otherRecords(expected).join();
    if (labelsMatch && recordsMatch) throughListings += 1;
    else problems.push(`${path}: labels ${JSON.stringify(savedLabels)} against ${JSON.stringify(wanted)}`);
  }
  check(problems.length === 0, `every saved file is keyswap-batch's output or differs only by the rejections${problems.length ? ':\n  ' + problems.slice(0, 5).join('\n  ') : ''}`);
  console.log(`# ${same} files byte for byte, ${throughListings} through their listings`);
  const reportRows = new Map(report.trim().split('\n').slice(1).map((line) => [line.split('\t')[0], line.split('\t')]));
  const reasons = [...batch.rows].filter(([, row]) => row[1] === 'failed').map(([path, row]) => [path, row[7], reportRows.get(path) && reportRows.get(path)[7]]);
  check(reasons.length === 2 && reasons.every(([, want, got]) => want === got), `a bad file fails alone with keyswap-batch's reason: ${reasons.map((r) => r.join(' | ')).join('; ')}`);
}

// A glossary is read as keyswap-dict import reads it: a term the code page
// lacks is reported as import reports it, and a good one loads; the two
// rules translate as keyswap-batch's options do.
async function glossaryAndRulesPass(browser) {
  const downloads = join(work, 'downloads-glossary');
  const { page } = await openPage(browser, downloads);
  const bad = join(work, 'terms.csv');
  writeFileSync(bad, 'en,de\nTotal,Summe\nprice,Pr\u20acis\n');
  let expected = '';
  try {
    execFileSync(join(bin, 'keyswap-dict'), ['import', 'terms.csv', 'f.dic', 't.dic'], { cwd: work, stdio: 'pipe' });
  } catch (error) {
    expected = error.stderr.toString();
  }
  await (await page.$('#glossary-input')).uploadFile(bad);
  await page.waitForFunction(() => document.querySelectorAll('#dictionary-messages li').length > 0);
  const shown = await page.$$eval('#dictionary-messages li', (items) => items.map((item) => item.textContent + '\n').join(''));
  check(expected !== '' && shown === expected, `a glossary's fault is told as keyswap-dict import tells it: ${JSON.stringify(shown)}`);

  // Two dictionaries of one name, from two folders.
  for (const [language, name] of [['en', 'english.dic'], ['de', 'german.dic']]) {
    mkdirSync(join(work, 'same', language), { recursive: true });
    writeFileSync(join(work, 'same', language, 'terms.dic'), readFileSync(join(root, 'examples', name)));
  }
  await (await page.$('#from-input')).uploadFile(join(work, 'same', 'en', 'terms.dic'));
  await (await page.$('#to-input')).uploadFile(join(work, 'same', 'de', 'terms.dic'));
  await page.waitForFunction(() => document.getElementById('dictionary-state').textContent.startsWith('terms.dic / terms.dic: 13'));
  const pair = await page.$$eval('#keywords tbody tr', (rows) => [rows[0].children[1].textContent, rows[0].children[2].textContent]);
  check(pair.join(' ') === '{copy {kopieren', `two dictionaries of one name are both read (${pair.join(' ')})`);

  const good = join(work, 'pairs.csv');
  execFileSync(join(bin, 'keyswap-dict'), ['export', join(root, 'examples', 'english.dic'), join(root, 'examples', 'german.dic'), good], { stdio: 'pipe' });
  await (await page.$('#glossary-input')).uploadFile(good);
  await page.waitForFunction(() => document.getElementById('dictionary-state').textContent.includes('13'));
  const sheet = join(work, 'rules', 'quoted.wsf');
  mkdirSync(dirname(sheet), { recursive: true });
  writeFileSync(sheet, worksheet(["'TOTAL \"total\" Subtotal", "'{COPY A1}\"{copy B1}\""]));
  let before = await page.evaluate(count);
  await (await page.$('#files-input')).uploadFile(sheet);
  before = await translated(page, before);
  await page.click('#keep-case');
  before = await translated(page, before);
  await page.click('#skip-quoted');
  await translated(page, before);
  await page.click('#save-zip');
  const zip = unzipSync(await waitForDownload(downloads, 'keyswap-translated.zip'));
  const out = join(work, 'rules-batch');
  execFileSync(join(bin, 'keyswap-batch'), ['--keep-case', '--skip-quoted', '-o', out, join(root, 'examples', 'english.dic'), join(root, 'examples', 'german.dic'), 'quoted.wsf'], { cwd: dirname(sheet), stdio: 'pipe' });
  check(zip['quoted.wsf'] && Buffer.from(zip['quoted.wsf']).equals(readFileSync(join(out, 'quoted.wsf'))), 'with both rules the page writes what keyswap-batch --keep-case --skip-quoted writes');
  // Under both rules a keyword rejected stands as it was, its case too.
  rmSync(join(downloads, 'keyswap-translated.zip'));
  await page.click(`button[data-key="keyword:${await keywordEntry(page, '{copy')}"]`);
  await page.click('#save-zip');
  const rejected = unzipSync(await waitForDownload(downloads, 'keyswap-translated.zip'));
  const saved = listing(Buffer.from(rejected['quoted.wsf']), 'rules/saved.wsf');
  const written = listing(readFileSync(join(out, 'quoted.wsf')), 'rules/batch.wsf');
  const original = listing(readFileSync(sheet), 'rules/original.wsf');
  check(saved[0] === written[0] && saved[1] === original[1] && written[1] !== original[1], `under both rules, {COPY rejected stands as it was: ${JSON.stringify(saved)}`);
  await page.close();
}

async function openDictionaries(page) {
  for (const [input, name] of [['#from-input', 'english.dic'], ['#to-input', 'german.dic']]) {
    await (await page.$(input)).uploadFile(join(root, 'examples', name));
  }
  await page.waitForFunction(() => document.getElementById('dictionary-state').textContent.includes('keywords'));
}

// A change of the rules keeps the reader's rejections of the changes it
// still makes, and says how many it could not keep.
async function rulesCarryPass(browser) {
  const downloads = join(work, 'downloads-carry');
  const { page } = await openPage(browser, downloads);
  await openDictionaries(page);
  const sheet = join(work, 'carry', 'quoted.wsf');
  mkdirSync(dirname(sheet), { recursive: true });
  writeFileSync(sheet, worksheet(["'TOTAL \"total\" Subtotal", "'{COPY A1}\"{copy B1}\"", "'Name"]));
  let before = await page.evaluate(count);
  await (await page.$('#files-input')).uploadFile(sheet);
  before = await translated(page, before);
  await page.click('button[data-key="label:quoted.wsf:1"]');
  // Text in quotes skipped: the label's {copy in quotes is no longer
  // replaced, its {COPY still is, and stays rejected.
  await page.click('#skip-quoted');
  before = await translated(page, before);
  await page.waitForSelector('button[data-key="label:quoted.wsf:1"]');
  const carried = await page.evaluate(() => [
    document.getElementById('choices-state').textContent,
    document.querySelector('button[data-key="label:quoted.wsf:1"]').getAttribute('aria-pressed'),
  ]);
  check(
    (await figure(page, 'rejectedCount')) === '1' && carried[1] === 'true' && carried[0].startsWith('1 rejected change is no longer made'),
    `a rule changed: the rejection still standing is kept, the one lost is told (${carried.join(' | ')})`,
  );
  await page.waitForFunction(() => !document.getElementById('words').hasAttribute('aria-busy') && document.querySelector('#words td'));
  const words = new Map(await shownWordList(page));
  check(words.get('copy') === 2, `the words left untranslated after the change of the rules: copy twice (${[...words].join(' ')})`);
  await page.click('#save-zip');
  const zip = unzipSync(await waitForDownload(downloads, 'keyswap-translated.zip'));
  const out = join(work, 'carry-batch');
  execFileSync(join(bin, 'keyswap-batch'), ['--skip-quoted', '-o', out, join(root, 'examples', 'english.dic'), join(root, 'examples', 'german.dic'), 'quoted.wsf'], { cwd: dirname(sheet), stdio: 'pipe' });
  const saved = listing(Buffer.from(zip['quoted.wsf']), 'carry/saved.wsf');
  const written = listing(readFileSync(join(out, 'quoted.wsf')), 'carry/batch.wsf');
  const original = listing(readFileSync(sheet), 'carry/original.wsf');
  check(saved[0] === written[0] && saved[1] === original[1] && saved[2] === written[2], `the label rejected before the change of the rules is saved as it stood: ${JSON.stringify(saved)}`);
  // A change of the rules that drops nothing says nothing.
  await page.click('#keep-case');
  await translated(page, before);
  const after = await page.evaluate(() => document.getElementById('choices-state').textContent);
  check((await figure(page, 'rejectedCount')) === '1' && after === '', `a rule changed that drops no rejection: all kept, nothing told (${JSON.stringify(after)})`);
  await page.close();
}

// Drops go through the browser's own drag and drop: the DevTools
// protocol's drag events carry real files and folders from disk.
async function dropFromDisk(page, paths) {
  const session = await page.createCDPSession();
  const data = { items: [], files: paths, dragOperationsMask: 1 };
  for (const type of ['dragEnter', 'dragOver', 'drop']) await session.send('Input.dispatchDragEvent', { type, x: 200, y: 200, data });
  await session.detach();
}

// Dropped on the page opened from disk: a file is opened; a folder the
// browser does not let such a page read is named in the page (served, the
// page reads it: servedPass); files a page puts in a drop are read too.
async function dropPass(browser) {
  const downloads = join(work, 'downloads-drop');
  const { page } = await openPage(browser, downloads);
  await openDictionaries(page);
  let before = await page.evaluate(count);
  const folder = join(work, 'drop', 'folder');
  mkdirSync(folder, { recursive: true });
  writeFileSync(join(folder, 'inner.wsf'), worksheet(["'Total"]));
  await dropFromDisk(page, [folder, join(root, 'examples', 'macros.wsf')]);
  before = await translated(page, before);
  const told = await page.$eval('#drop-state', (element) => element.textContent);
  const readable = await page.evaluate(() => document.getElementById('drop-state').textContent === '');
  await page.click('#save-zip');
  const zip = unzipSync(await waitForDownload(downloads, 'keyswap-translated.zip'));
  const macros = Buffer.from(zip['macros.wsf'] || []).equals(readFileSync(join(work, 'example-batch', 'macros.wsf')));
  if (readable) {
    // A browser that lets the page read the folder keeps its structure.
    check(macros && Buffer.from(zip['folder/inner.wsf'] || []).length > 0, `a file and a folder dropped are opened under their names (${Object.keys(zip).join(' ')})`);
  } else {
    check(macros && Object.keys(zip).join() === 'macros.wsf' && told.includes('(folder)'), `a file dropped is opened and saved as keyswap-batch writes it; the folder the browser keeps from the page is told: ${told}`);
  }

  const sheet = worksheet(["'Total", "'Name"]).toString('base64');
  await page.evaluate((bytes) => {
    const transfer = new DataTransfer();
    const content = Uint8Array.from(atob(bytes), (c) => c.charCodeAt(0));
    for (const name of ['made-a.wsf', 'made-b.wsf']) transfer.items.add(new File([content], name));
    document.querySelector('main').dispatchEvent(new DragEvent('drop', { dataTransfer: transfer, bubbles: true, cancelable: true }));
  }, sheet);
  await translated(page, before);
  const shown = await page.$$eval('#files tbody tr', (rows) => rows.map((row) => `${row.children[0].textContent} ${row.children[1].textContent}`));
  const cleared = await page.$eval('#drop-state', (element) => element.textContent);
  check(shown.join(', ') === 'made-a.wsf translated, made-b.wsf translated' && cleared === '', `files a page puts in a drop are opened: ${shown.join(', ')}`);
  await page.close();
}

// Served by a plain static server the page works the same, and asks for
// nothing but itself.
async function servedPass(browser, folder, batch) {
  const server = createServer((request, response) => {
    if (request.url !== '/keyswap.html') {
      response.writeHead(404).end();
      return;
    }
    response.writeHead(200, { 'content-type': 'text/html; charset=utf-8' }).end(readFileSync(page_file));
  });
  await new Promise((done) => server.listen(0, '127.0.0.1', done));
  const url = `http://127.0.0.1:${server.address().port}/keyswap.html`;
  const page = await browser.newPage();
  const requests = [];
  page.on('request', (request) => requests.push(request.url()));
  await page.goto(url);
  await page.waitForSelector('body[data-ready="true"]');
  const before = await page.evaluate(count);
  await page.click('#open-example');
  await translated(page, before);
  const other = requests.filter((asked) => asked !== url && !asked.startsWith('blob:') && !asked.startsWith('data:'));
  check((await figure(page, 'replacements')) === '13' && other.length === 0, `served over HTTP, the example translates and nothing else is asked for${other.length ? ': ' + other.join(' ') : ''}`);
  // The example's dictionaries stay loaded for the folder, dropped: a
  // served page reads a folder dropped, under its structure.
  const again = await page.evaluate(count);
  await dropFromDisk(page, [folder]);
  await translated(page, again);
  const told = await page.$eval('#drop-state', (element) => element.textContent);
  check(told === '' && (await figure(page, 'files')) === '305', `served, a folder dropped is read whole (${await figure(page, 'files')} files${told ? ': ' + told : ''})`);
  const expected = {};
  for (const [path, row] of batch.rows) if (row[1] === 'translated') expected[path] = readFileSync(join(batch.out, path));
  await compareFolderSave(page, expected);
  await page.close();
  server.close();
}

// The page speaks the browser's language.
async function languagePass(browser) {
  const page = await browser.newPage();
  const session = await page.createCDPSession();
  await session.send('Emulation.setUserAgentOverride', { userAgent: await browser.userAgent(), acceptLanguage: 'de-CH,de' });
  await page.goto(pathToFileURL(page_file).href);
  await page.waitForSelector('body[data-ready="true"]');
  const words = await page.evaluate(() => [document.documentElement.lang, document.getElementById('open-folder').textContent]);
  check(words.join('|') === 'de|Ordner öffnen…', `a browser set to German gets the page in German (${words.join('|')})`);
  await page.close();
}

async function keyboardPass(browser) {
  const downloads = join(work, 'downloads-keyboard');
  const { page } = await openPage(browser, downloads);
  const tabTo = async (selector) => {
    for (let i = 0; i < 200; ++i) {
      await page.keyboard.press('Tab');
      if (await page.evaluate((s) => document.activeElement.matches(s), selector)) return true;
    }
    return false;
  };
  const reached = await tabTo('#open-example');
  const outline = await page.evaluate(() => getComputedStyle(document.activeElement).outlineStyle);
  check(reached && outline !== 'none', 'the example button is reached by Tab and shows its focus');
  const before = await page.evaluate(count);
  await page.keyboard.press('Enter');
  await translated(page, before);
  check(await tabTo('button[data-key^="keyword:"]'), 'a keyword\'s button is reached by Tab');
  await page.keyboard.press('Space');
  const rejected = await figure(page, 'rejectedCount');
  const pressed = await page.evaluate(() => document.activeElement.getAttribute('aria-pressed'));
  check(rejected === '1' && pressed === 'true', 'Space rejects the keyword and keeps the focus on its button');
  await page.focus('#files-heading');
  check(await tabTo('button[data-key^="label:"][aria-pressed="false"]'), 'a label\'s button is reached by Tab');
  await page.keyboard.press('Enter');
  const label = await page.evaluate(() => [document.activeElement.getAttribute('aria-pressed'), document.activeElement.closest('tr').children[4].textContent]);
  check(label[0] === 'true' && label[1] === 'rejected', `Enter rejects the label and its state says so (${label.join(', ')})`);
  await page.focus('#open-example');
  await page.keyboard.down('Shift');
  for (let i = 0; i < 40 && !(await page.evaluate(() => document.activeElement.id === 'language')); ++i) await page.keyboard.press('Tab');
  await page.keyboard.up('Shift');
  await page.keyboard.press('ArrowDown');
  check((await page.$eval('#open-example', (b) => b.textContent)) === 'Mitgeliefertes Beispiel öffnen', 'the language is switched from the keyboard');
  await page.select('#language', 'en');
  await page.keyboard.down('Shift');
  const back = await (async () => {
    for (let i = 0; i < 200; ++i) {
      await page.keyboard.press('Tab');
      if (await page.evaluate(() => document.activeElement.id === 'save-zip')) return true;
    }
    return false;
  })();
  await page.keyboard.up('Shift');
  await page.keyboard.press('Enter');
  check(back && unzipSync(await waitForDownload(downloads, 'keyswap-translated.zip'))['macros.wsf'] !== undefined, 'the zip is saved from the keyboard');
  await page.close();
}

const folder = makeFolder();
const batch = runBatch(folder);
const browser = await launch();
try {
  await examplePass(browser);
  await folderPass(browser, folder, batch);
  await glossaryAndRulesPass(browser);
  await rulesCarryPass(browser);
  await dropPass(browser);
  await languagePass(browser);
  await servedPass(browser, folder, batch);
  await keyboardPass(browser);
} finally {
  await browser.close();
  if (!process.env.KEYSWAP_KEEP_TEST_FILES) rmSync(work, { recursive: true, force: true });
}
console.log(failures ? `${failures} failed` : 'all passed');
process.exit(failures ? 1 : 0);
