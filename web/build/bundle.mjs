// Builds the one page: the stylesheet, the page's modules bundled into one
// script, the worker (the core's WebAssembly build and the worker module)
// and the bundled example, all inside keyswap.html, so that the page works
// opened from disk with no other file and no request.
//
//   node build/bundle.mjs CORE_JS OUTPUT_HTML
import { readFile, writeFile, mkdir } from 'node:fs/promises';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import * as esbuild from 'esbuild';

const web = join(dirname(fileURLToPath(import.meta.url)), '..');
const root = join(web, '..');
const [coreFile, output] = process.argv.slice(2);
if (!coreFile || !output) {
  console.error('usage: node build/bundle.mjs CORE_JS OUTPUT_HTML');
  process.exit(2);
}

async function bundle(entry, format) {
  const result = await esbuild.build({
    entryPoints: [join(web, 'src', entry)],
    bundle: true,
    format,
    minify: true,
    write: false,
    target: ['chrome100', 'firefox100', 'safari15'],
    legalComments: 'inline',
  });
  return result.outputFiles[0].text;
}

// Inside a script element nothing may close it early.
function inScript(text, what) {
  if (/<\/script/i.test(text) || text.includes('<!--')) {
    throw new Error(`${what} holds text that would end its script element`);
  }
  return text;
}

async function example() {
  const base64 = async (name) => ({ name, bytes: (await readFile(join(root, 'examples', name))).toString('base64') });
  return JSON.stringify({
    from: await base64('english.dic'),
    to: await base64('german.dic'),
    worksheets: [await base64('macros.wsf')],
  });
}

const [template, style, script, worker, core, bundled] = await Promise.all([
  readFile(join(web, 'src', 'page.html'), 'utf8'),
  readFile(join(web, 'src', 'style.css'), 'utf8'),
  bundle('main.js', 'iife'),
  bundle('worker.js', 'iife'),
  readFile(coreFile, 'utf8'),
  example(),
]);
const page = template
  .replace('/*STYLE*/', () => style)
  .replace('/*WORKER*/', () => inScript(core + '\n' + worker, 'the worker'))
  .replace('/*EXAMPLE*/', () => inScript(bundled, 'the example'))
  .replace('/*SCRIPT*/', () => inScript(script, 'the page script'));
await mkdir(dirname(output), { recursive: true });
await writeFile(output, page);
console.log(`${output}: ${page.length} bytes`);
