// The browser page's speed: a folder of worksheets opened in the page in
// headless chromium, timed from the moment the folder is handed to the page
// until every file is translated and the page has drawn the result; the
// same folder through keyswap-batch on the same machine, for comparison;
// then every change rejected, and after it one label accepted again, each
// timed until the words left untranslated are counted again and drawn.
//
//   node bench/web_page.mjs PAGE KEYSWAP_BIN_DIR [FILES [KB [PAIRS [RUNS]]]]
//
// Defaults: 300 worksheets of 50 KB with a 10,000-pair dictionary, 5 runs;
// the median of the runs is reported. Needs web/'s node packages (npm ci).
import { execFileSync } from 'node:child_process';
import { mkdirSync, mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join, resolve } from 'node:path';
import { pathToFileURL, fileURLToPath } from 'node:url';

const here = dirname(fileURLToPath(import.meta.url));
const { default: puppeteer } = await import(join(here, '..', 'web', 'node_modules', 'puppeteer-core', 'lib', 'esm', 'puppeteer', 'puppeteer-core.js'));
const { worksheet } = await import(join(here, '..', 'web', 'tests', 'worksheets.mjs'));

const [pageArg, binArg, filesArg = '300', kbArg = '50', pairsArg = '10000', runsArg = '5'] = process.argv.slice(2);
if (!pageArg || !binArg) {
  console.error('usage: node bench/web_page.mjs PAGE KEYSWAP_BIN_DIR [FILES [KB [PAIRS [RUNS]]]]');
  process.exit(2);
}
const [files, kb, pairs, runs] = [filesArg, kbArg, pairsArg, runsArg].map(Number);
const work = mkdtempSync(join(tmpdir(), 'keyswap-web-bench-'));

// A dictionary of `pairs` keywords, words and macro keywords, and labels
// of ordinary words with a keyword in about one of three.
function makeData() {
  const from = [];
  const to = [];
  for (let i = 0; i < pairs; ++i) {
    from.push(i % 4 === 0 ? `{cmd${i}` : `term${i}`);
    to.push(i % 4 === 0 ? `{befehl${i}` : `begriff${i}`);
  }
  writeFileSync(join(work, 'from.dic'), from.join('\r\n') + '\r\n');
  writeFileSync(join(work, 'to.dic'), to.join('\r\n') + '\r\n');
  const words = ['report', 'quarter', 'sum', 'A1..B5', 'east', 'west', 'total', 'Gr\x94\xe1e', 'net', 'value'];
  let seed = 7;
  const random = (n) => {
    seed = (seed * 1103515245 + 12345) % 2147483648;
    return seed % n;
  };
  const folder = join(work, 'sheets');
  for (let f = 0; f < files; ++f) {
    const labels = [];
    let size = 0;
    while (size < kb * 1024) {
      const parts = ["'"];
      const count = 3 + random(6);
      for (let w = 0; w < count; ++w) parts.push(random(3) === 0 ? from[random(pairs)] + ' ' : words[random(words.length)] + ' ');
      const text = parts.join('');
      labels.push(text);
      size += text.length + 10 + (labels.length % 3 === 0 ? 17 : 0);
    }
    const sub = join(folder, `part${f % 10}`);
    mkdirSync(sub, { recursive: true });
    writeFileSync(join(sub, `sheet${f}.wsf`), worksheet(labels, { version: f % 2 ? 0x0404 : 0x1000 }));
  }
  return folder;
}

function median(values) {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.floor(sorted.length / 2)];
}

const folder = makeData();
const batchTimes = [];
for (let run = 0; run < runs; ++run) {
  rmSync(join(work, 'out'), { recursive: true, force: true });
  const started = process.hrtime.bigint();
  execFileSync(join(resolve(binArg), 'keyswap-batch'), ['-o', join(work, 'out'), join(work, 'from.dic'), join(work, 'to.dic'), folder], { stdio: 'pipe' });
  batchTimes.push(Number(process.hrtime.bigint() - started) / 1e6);
}

const args = ['--headless', '--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking', '--disable-component-update', '--disable-sync', `--user-data-dir=${join(work, 'profile')}`];
if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
const browser = await puppeteer.launch({ executablePath: process.env.KEYSWAP_CHROMIUM || '/usr/bin/chromium', headless: true, args, protocolTimeout: 300000 });
const pageTimes = [];
const rejectTimes = [];
const labelTimes = [];
try {
  for (let run = 0; run < runs; ++run) {
    const page = await browser.newPage();
    await page.setViewport({ width: 1280, height: 900 });
    await page.goto(pathToFileURL(resolve(pageArg)).href);
    await page.waitForSelector('body[data-ready="true"]');
    await (await page.$('#from-input')).uploadFile(join(work, 'from.dic'));
    await (await page.$('#to-input')).uploadFile(join(work, 'to.dic'));
    await page.waitForFunction(() => document.getElementById('dictionary-state').textContent.includes('keywords'), { timeout: 60000 });
    const input = await page.$('#folder-input');
    // Timed in the page: from the folder's change event to the end of the
    // drawing after the translation (the next frame).
    await page.evaluate(() => {
      document.getElementById('folder-input').addEventListener('change', () => {
        window.benchStarted = performance.now();
      }, { capture: true, once: true });
    });
    await input.uploadFile(folder);
    await page.waitForFunction(() => Number(document.body.dataset.translated || 0) > 0, { timeout: 120000, polling: 10 });
    const elapsed = await page.evaluate(() => new Promise((done) => requestAnimationFrame(() => done(performance.now() - window.benchStarted))));
    const figures = await page.$eval('#summary', (element) => element.textContent);
    console.log('# timing', await page.evaluate(() => JSON.stringify({ started: window.benchStarted, ...window.keyswapTiming() })));
    pageTimes.push(elapsed);
    await page.waitForFunction(() => document.body.dataset.words !== undefined, { timeout: 120000, polling: 10 });
    const wordsAfter = (selector) =>
      page.evaluate(
        (clicked) =>
          new Promise((done) => {
            const was = document.body.dataset.words;
            const started = performance.now();
            new MutationObserver((_, observer) => {
              if (document.body.dataset.words === was) return;
              observer.disconnect();
              requestAnimationFrame(() => done(performance.now() - started));
            }).observe(document.body, { attributes: true });
            document.querySelector(clicked).click();
          }),
        selector,
      );
    rejectTimes.push(await wordsAfter('#reject-all'));
    await page.waitForSelector('#changes button[data-key^="label:"]');
    labelTimes.push(await wordsAfter('#changes button[data-key^="label:"]'));
    if (run === 0) console.log(`# page figures: ${figures}`);
    await page.close();
  }
} finally {
  await browser.close();
  rmSync(work, { recursive: true, force: true });
}
console.log(`${files} worksheets of ${kb} KB, ${pairs} pairs, median of ${runs} runs`);
console.log(`page (read, translate, figures, draw): ${median(pageTimes).toFixed(0)} ms  [${pageTimes.map((t) => t.toFixed(0)).join(' ')}]`);
console.log(`every change rejected, words counted again and drawn: ${median(rejectTimes).toFixed(0)} ms  [${rejectTimes.map((t) => t.toFixed(0)).join(' ')}]`);
console.log(`then one label accepted again, words drawn: ${median(labelTimes).toFixed(0)} ms  [${labelTimes.map((t) => t.toFixed(0)).join(' ')}]`);
console.log(`keyswap-batch -o (native, all threads): ${median(batchTimes).toFixed(0)} ms  [${batchTimes.map((t) => t.toFixed(0)).join(' ')}]`);
