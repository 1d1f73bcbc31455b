// The page's worker: keyswap's core in WebAssembly, off the page's thread.
// Every request is one message {id, type, ...}; the answer carries the same
// id, and a translation sends {type: 'progress'} messages on the way. The
// core itself (createKeyswapCore) is put before this file by the build.

import { zipFiles } from './zip.js';

/* global createKeyswapCore */

let core = null;
let messages = []; // what the core wrote to standard error during a call

async function start() {
  core = await createKeyswapCore({
    print: (line) => messages.push(line),
    printErr: (line) => messages.push(line),
  });
  core.ccall('ks_start', null, [], []);
  return JSON.parse(core.UTF8ToString(core.ccall('ks_label_characters', 'number', [], [])));
}

function call(name, args = []) {
  const types = args.map((arg) => (typeof arg === 'number' ? 'number' : 'string'));
  return core.ccall(name, 'string', types, args);
}

// keyswap-dict writes its tables and words in UTF-8; the core hands them
// over a byte a character.
function utf8(text) {
  return new TextDecoder().decode(Uint8Array.from(text, (c) => c.charCodeAt(0)));
}

function json(name, args) {
  return JSON.parse(call(name, args));
}

// A copy of the core's array of numbers that `data` points to, `size` long.
function int32s(data, size) {
  const at = core.ccall(data, 'number', [], []) >> 2;
  const count = core.ccall(size, 'number', [], []);
  return core.HEAP32.slice(at, at + count);
}

// Folders of a path in the in-memory file system, made as far as missing.
function makeFolders(path) {
  const parts = path.split('/').slice(0, -1);
  let folder = '';
  for (const part of parts) {
    folder += '/' + part;
    if (!core.FS.analyzePath(folder).exists) core.FS.mkdir(folder);
  }
}

function removeTree(path) {
  for (const name of core.FS.readdir(path)) {
    if (name === '.' || name === '..') continue;
    const full = path + '/' + name;
    if (core.FS.isDir(core.FS.stat(full).mode)) {
      removeTree(full);
      core.FS.rmdir(full);
    } else {
      core.FS.unlink(full);
    }
  }
}

function writeFile(path, bytes) {
  makeFolders(path);
  core.FS.writeFile(path, new Uint8Array(bytes));
}

// Each dictionary in a folder of its own, as both may have the same name.
function loadPair(from, to) {
  writeFile('/d/from/' + from.name, from.bytes);
  writeFile('/d/to/' + to.name, to.bytes);
  return json('ks_load_pair', ['/d/from/' + from.name, '/d/to/' + to.name]);
}

// The core reports the dictionaries by the names it was given; the page
// shows the user's names.
function userNames(text) {
  return text.replaceAll('/d/from/', '').replaceAll('/d/to/', '');
}

const handlers = {
  async start() {
    return { characters: await start() };
  },

  dictionary({ from, to }) {
    const loaded = loadPair(from, to);
    if (!loaded.ok) loaded.error = userNames(loaded.error);
    return loaded;
  },

  glossary({ name, bytes, charset, header }) {
    messages = [];
    writeFile('/g/' + name, bytes);
    // Run where the glossary lies, so that its messages name it as the user did.
    core.FS.chdir('/g');
    const status = core.ccall(
      'ks_import',
      'number',
      ['string', 'string', 'string', 'string', 'string'],
      [name, '/d/.glossary-from.dic', '/d/.glossary-to.dic', charset, header],
    );
    core.FS.chdir('/w');
    const lines = messages.slice();
    if (status !== 0) return { ok: false, messages: lines };
    const loaded = json('ks_load_pair', ['/d/.glossary-from.dic', '/d/.glossary-to.dic']);
    return { ...loaded, messages: lines };
  },

  rules({ keepCase, skipQuoted }) {
    core.ccall('ks_set_rules', null, ['number', 'number'], [keepCase ? 1 : 0, skipQuoted ? 1 : 0]);
    return {};
  },

  // Translates every file; the figures of keyswap-dict's coverage over
  // those that are worksheets come with them.
  translate({ files }, id) {
    const timing = { started: performance.now() };
    core.ccall('ks_start_batch', null, [], []);
    removeTree('/w');
    if (core.FS.analyzePath('/o').exists) removeTree('/o');
    for (const file of files) writeFile('/w/' + file.path, file.bytes);
    timing.written = performance.now();
    const results = [];
    let last = 0;
    const transfer = [];
    for (let i = 0; i < files.length; ++i) {
      const result = { path: files[i].path, ...json('ks_translate', [files[i].path]) };
      result.spots = int32s('ks_labels', 'ks_labels_size');
      result.reps = int32s('ks_replacements', 'ks_replacements_size');
      transfer.push(result.spots.buffer, result.reps.buffer);
      results.push(result);
      const now = Date.now();
      if (now - last > 50 || i + 1 === files.length) {
        self.postMessage({ id, type: 'progress', done: i + 1, total: files.length });
        last = now;
      }
    }
    timing.translated = performance.now();
    const covered = results.filter((result) => result.state !== 'passed_over');
    const coverage = covered.length
      ? json('ks_coverage', [covered.map((result) => result.path).join('\n')])
      : { ok: true, tsv: '' };
    timing.covered = performance.now();
    const tsv = utf8(coverage.tsv);
    return { results, tsv, timing, transfer };
  },

  // The words no keyword covers once the declined changes of `files`
  // ([{path, declined}], those with any) are made.
  words({ files }) {
    for (const { path, declined } of files) core.ccall('ks_decline_words', null, ['string', 'string'], [path, declined]);
    const answer = json('ks_untranslated_words', []);
    if (!answer.ok) throw new Error(answer.error);
    return { words: answer.words.map(([word, count]) => ({ word: utf8(word), count })), faults: answer.faults.map(utf8) };
  },

  // The texts of a file's labels that change, before and after.
  texts({ path }) {
    return json('ks_label_texts', [path]);
  },

  // The bytes to save for each file: keyswap-batch's output with the
  // declined changes put back; with `zip`, one zip of them instead, each
  // under its path, made here so that the page's thread stays free.
  write({ items, zip }) {
    const written = [];
    for (const { path, declined } of items) {
      const pointer = core.ccall('ks_write', 'number', ['string', 'string'], [path, declined]);
      if (pointer === 0) {
        written.push({ path, error: JSON.parse(call('ks_reply')).error });
        continue;
      }
      const size = core.ccall('ks_output_size', 'number', [], []);
      written.push({ path, bytes: core.HEAPU8.slice(pointer, pointer + size) });
    }
    if (!zip) return { written };
    const entries = {};
    for (const item of written) if (item.bytes) entries[item.path] = item.bytes;
    const archive = zipFiles(entries);
    for (const item of written) delete item.bytes;
    return { written, zip: archive, transfer: [archive.buffer] };
  },
};

self.onmessage = async (event) => {
  const { id, type } = event.data;
  try {
    const answer = await handlers[type](event.data, id);
    const transfer = answer.transfer || (answer.written || []).filter((item) => item.bytes).map((item) => item.bytes.buffer);
    delete answer.transfer;
    self.postMessage({ id, type: 'done', answer }, transfer);
  } catch (error) {
    self.postMessage({ id, type: 'failed', error: String(error && error.message ? error.message : error) });
  }
};
