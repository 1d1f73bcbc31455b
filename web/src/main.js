// The page: opening files and dictionaries, the worker's translation, the
// views of what changes and the choices, and saving. Every text from a file
// reaches the page through textContent, never as markup.

import { startCore } from './core_client.js';
import { LANGUAGES, browserLanguage, number, setLanguage, t, translatePage, language } from './i18n.js';
import { labelPieces, setCharacterTables, showBytes, showWord } from './labels.js';
import {
  LABEL_FIELDS,
  carryChoices,
  cellName,
  chooseAll,
  chooseFile,
  chooseKeyword,
  chooseLabel,
  declinedText,
  fileFigures,
  keywordCounts,
  labelReplacements,
  makeChoices,
  prepareFile,
  recordOf,
  rememberChoices,
} from './choices.js';
import { readCoverage } from './coverage.js';
import { reportTable } from './report.js';

const $ = (id) => document.getElementById(id);

const state = {
  core: null,
  worksheets: [], // {path, bytes}
  from: null, // {name, bytes}
  to: null,
  glossary: null,
  dictionary: null, // {name, keywords: [[entry, line, from, to]]}
  dictionaryProblem: null, // {text} or {lines}
  files: [], // the worker's results, each with its size
  coverage: { files: [], words: [] },
  words: null, // the untranslated words under the choices; null: as coverage found them
  wordsAsked: 0, // counts requests for words, so a late answer is dropped
  declinesSent: new Map(), // per path, the declines the worker holds for the words
  choices: makeChoices(),
  carried: null, // the choices a translation under other rules takes over
  lostChoices: 0, // rejections the last change of the rules could not carry over
  unreadFolders: [], // names of the folders last dropped that could not be read
  current: null, // the path shown in the changes view
  seconds: 0,
  busy: false,
  translation: 0, // counts requests, so a late answer is dropped
};

// ---- building elements -------------------------------------------------

function el(tag, attributes = {}, children = []) {
  const element = document.createElement(tag);
  for (const [name, value] of Object.entries(attributes)) {
    if (value === undefined || value === null || value === false) continue;
    if (name === 'text') element.textContent = value;
    else if (name === 'onclick') element.addEventListener('click', value);
    else if (name === 'className') element.className = value;
    else element.setAttribute(name, value === true ? '' : value);
  }
  for (const child of children) if (child) element.append(child);
  return element;
}

function table(headers, rows, caption) {
  const head = el('tr', {}, headers.map(([text, numeric]) => el('th', { scope: 'col', className: numeric ? 'number' : '', text })));
  return el('table', {}, [caption ? el('caption', { className: 'skip', text: caption }) : null, el('thead', {}, [head]), el('tbody', {}, rows)]);
}

function cell(text, className = '') {
  return el('td', { className, text: String(text) });
}

function numberCell(value) {
  return cell(number(value), 'number');
}

// Re-rendering replaces elements; the focus goes back to the control of
// the same key.
function keepingFocus(render) {
  const key = document.activeElement && document.activeElement.dataset ? document.activeElement.dataset.key : null;
  render();
  if (key) {
    const again = document.querySelector(`[data-key="${CSS.escape(key)}"]`);
    if (again) again.focus();
  }
}

// ---- reading what the user opens ---------------------------------------

// A path as the page keeps it: components without "." or "..", separated
// by "/", so that a saved file lands under its folder and nowhere else.
function cleanPath(path) {
  const parts = [];
  for (const part of path.split(/[\\/]+/)) {
    if (part === '' || part === '.') continue;
    if (part === '..') parts.pop();
    else parts.push(part);
  }
  return parts.join('/');
}

async function readFile(file, path) {
  return { path: cleanPath(path || file.webkitRelativePath || file.name), bytes: new Uint8Array(await file.arrayBuffer()) };
}

// Every file under a dropped entry, with its path from the dropped folder.
async function entryFiles(entry, prefix, out) {
  if (entry.isFile) {
    const file = await new Promise((resolve, reject) => entry.file(resolve, reject));
    out.push(await readFile(file, prefix + entry.name));
    return;
  }
  const reader = entry.createReader();
  for (;;) {
    const batch = await new Promise((resolve, reject) => reader.readEntries(resolve, reject));
    if (batch.length === 0) break;
    for (const child of batch) await entryFiles(child, prefix + entry.name + '/', out);
  }
}

// Every file dropped, folders with what they hold: {files, unread} with
// the names of the folders that could not be read. The items are taken
// while the drop lasts, as they are emptied after it. A file is read as
// the file it holds, which works wherever the page was opened from (a
// file put together by a page has no entry at all); a folder through its
// entries, which a browser may refuse a page opened from disk.
async function droppedFiles(transfer) {
  const folders = [];
  const plain = [];
  for (const item of transfer.items) {
    if (item.kind !== 'file') continue;
    const entry = item.webkitGetAsEntry ? item.webkitGetAsEntry() : null;
    if (entry && entry.isDirectory) folders.push(entry);
    else {
      const file = item.getAsFile();
      if (file) plain.push(file);
    }
  }
  const files = await Promise.all(plain.map((file) => readFile(file, file.name)));
  const unread = [];
  for (const folder of folders) {
    const found = [];
    try {
      await entryFiles(folder, '', found);
      files.push(...found);
    } catch {
      unread.push(folder.name);
    }
  }
  return { files, unread };
}

function sortedUnique(files) {
  const byPath = new Map();
  for (const file of files) if (file.path) byPath.set(file.path, file);
  return [...byPath.values()].sort((a, b) => (a.path < b.path ? -1 : a.path > b.path ? 1 : 0));
}

// `unread`: the folders of a drop that could not be read, told beside the
// files opened.
async function openWorksheets(files, unread = []) {
  state.unreadFolders = unread;
  state.marks = { read: performance.now() };
  state.worksheets = sortedUnique(files);
  state.current = null;
  state.choices = makeChoices();
  await translate();
}

// ---- dictionary ---------------------------------------------------------

async function loadDictionary() {
  state.dictionaryProblem = null;
  if (state.glossary) {
    const answer = await state.core.request('glossary', { name: state.glossary.name, bytes: state.glossary.bytes, charset: $('glossary-charset').value, header: $('glossary-header').value });
    if (!answer.ok) {
      state.dictionary = null;
      state.dictionaryProblem = { lines: answer.messages.length ? answer.messages : [answer.error || ''] };
      return false;
    }
    state.dictionary = { name: state.glossary.name, keywords: answer.keywords, messages: answer.messages };
    return true;
  }
  if (!state.from || !state.to) {
    state.dictionary = null;
    if (state.from || state.to) state.dictionaryProblem = { text: t('needBoth') };
    return false;
  }
  const answer = await state.core.request('dictionary', { from: state.from, to: state.to });
  if (!answer.ok) {
    state.dictionary = null;
    state.dictionaryProblem = { text: t('dictionaryFailed', { reason: answer.error }) };
    return false;
  }
  state.dictionary = { name: state.from.name + ' / ' + state.to.name, keywords: answer.keywords, messages: [] };
  return true;
}

// ---- translation --------------------------------------------------------

// Translates the worksheets anew. With `carry` (the rules changed, the
// files did not) the reader's choices are carried over to the changes
// found again; a translation still under way holds them when it is
// overtaken.
async function translate({ carry = false } = {}) {
  const request = ++state.translation;
  if (!carry) state.carried = null;
  else if (state.files.some((file) => file.state === 'translated')) state.carried = rememberChoices(state.files);
  state.lostChoices = 0;
  state.wordsAsked += 1;
  // The worker forgets the declines with the translation they belong to.
  state.declinesSent = new Map();
  state.files = [];
  state.coverage = { files: [], words: [] };
  state.words = null;
  render();
  if (!state.dictionary || state.worksheets.length === 0) return;
  state.busy = true;
  const started = performance.now();
  if (state.marks) state.marks.sent = started;
  $('progress').max = state.worksheets.length;
  $('progress').value = 0;
  setStatus(t('working', { done: 0, total: state.worksheets.length }));
  try {
    const answer = await state.core.request(
      'translate',
      { files: state.worksheets.map(({ path, bytes }) => ({ path, bytes })) },
      (done, total) => {
        if (request !== state.translation) return;
        $('progress').value = done;
        setStatus(t('working', { done, total }));
      },
    );
    if (request !== state.translation) return;
    state.timing = { worker: answer.timing, ...state.marks, answered: performance.now() };
    const sizes = new Map(state.worksheets.map((file) => [file.path, file.bytes.length]));
    state.files = answer.results.map((result) => ({ ...result, size: sizes.get(result.path), texts: null }));
    for (const file of state.files) if (file.state === 'translated') prepareFile(file);
    state.coverage = readCoverage(answer.tsv);
    if (state.carried) state.lostChoices = carryChoices(state.carried, state.choices, state.files);
    else for (const entry of state.choices.neverKeywords) chooseKeyword(state.choices, state.files, entry, false);
    state.carried = null;
    state.seconds = (performance.now() - started) / 1000;
    const first = state.files.find((file) => file.state === 'translated' && file.reps.length > 0);
    if (!state.current && first) state.current = first.path;
    const seconds = new Intl.NumberFormat(language(), { minimumFractionDigits: 2, maximumFractionDigits: 2 }).format(state.seconds);
    setStatus(t('ready', { count: state.files.length, seconds }));
  } catch (error) {
    if (request === state.translation) setStatus(t('coreFailed', { reason: error.message }));
  }
  // A later request has taken over: it draws when its answer comes.
  if (request !== state.translation) return;
  state.busy = false;
  render();
  if (state.timing) state.timing.drawn = performance.now();
  document.body.dataset.translated = String(request);
  await refreshWords();
}

function setStatus(text) {
  $('status').textContent = text;
}

// ---- saving ---------------------------------------------------------------

// The bytes to save of every translated file, or with `zip` one zip of
// them made in the worker too (written then names the files, without bytes).
async function savedFiles(zip = false) {
  const translated = state.files.filter((file) => file.state === 'translated');
  const items = translated.map((file) => ({ path: file.path, declined: declinedText(file) }));
  return state.core.request('write', { items, zip });
}

function download(name, bytes, type) {
  const url = URL.createObjectURL(new Blob([bytes], { type }));
  const link = el('a', { href: url, download: name });
  document.body.append(link);
  link.click();
  link.remove();
  setTimeout(() => URL.revokeObjectURL(url), 60000);
}

function saveMessage(written) {
  const saved = written.filter((item) => !item.error).length;
  const failed = state.files.filter((file) => file.state === 'failed').length + written.length - saved;
  $('save-state').textContent = failed ? t('savedWithFailures', { count: saved, failed: failed }) : t('saved', { count: saved });
}

async function saveZip() {
  const { written, zip } = await savedFiles(true);
  download('keyswap-translated.zip', zip, 'application/zip');
  saveMessage(written);
}

async function saveFolder() {
  if (!window.showDirectoryPicker) {
    $('save-state').textContent = t('noFolderPicker');
    return;
  }
  let folder;
  try {
    folder = await window.showDirectoryPicker({ mode: 'readwrite' });
  } catch {
    return; // the user closed the picker
  }
  const { written } = await savedFiles();
  for (const item of written) {
    if (!item.bytes) continue;
    const parts = item.path.split('/');
    let place = folder;
    for (const part of parts.slice(0, -1)) place = await place.getDirectoryHandle(part, { create: true });
    const handle = await place.getFileHandle(parts[parts.length - 1], { create: true });
    const stream = await handle.createWritable();
    await stream.write(item.bytes);
    await stream.close();
  }
  saveMessage(written);
}

async function saveReport() {
  const { written } = await savedFiles();
  const sizes = new Map(written.map((item) => [item.path, item.bytes ? item.bytes.length : 0]));
  const rows = state.files.map((file) => ({ file, figures: fileFigures(file), bytesOut: sizes.get(file.path) || 0 }));
  download('keyswap-report.tsv', new TextEncoder().encode(reportTable(rows)), 'text/tab-separated-values');
}

// ---- views ----------------------------------------------------------------

function fileState(file) {
  if (file.state === 'translated') return t('stateTranslated');
  if (file.state === 'passed_over') return t('statePassedOver');
  return t('stateFailed', { reason: file.error });
}

function renderSummary(figures) {
  const totals = { files: state.files.length, labels: 0, changed: 0, replacements: 0, declined: 0, failed: 0 };
  for (const file of state.files) {
    const own = figures.get(file.path);
    totals.labels += own.labels;
    totals.changed += own.changed;
    totals.replacements += own.replacements;
    totals.declined += own.declined;
    if (file.state === 'failed') totals.failed += 1;
  }
  const items = [
    ['files', totals.files],
    ['labels', totals.labels],
    ['labelsChanged', totals.changed],
    ['replacements', totals.replacements],
    ['rejectedCount', totals.declined],
    ['failed', totals.failed],
  ];
  $('summary').replaceChildren(...items.map(([name, value]) => el('div', {}, [el('dt', { text: t(name) }), el('dd', { id: 'figure-' + name, text: number(value) })])));
  $('choices-state').textContent = state.lostChoices ? t('choicesLost', { count: state.lostChoices }) : '';
  const nothing = !state.files.some((file) => file.state === 'translated');
  for (const id of ['accept-all', 'reject-all', 'save-zip', 'save-folder', 'save-report']) $(id).disabled = nothing || state.busy;
}

function renderFiles(figures) {
  if (state.files.length === 0) {
    const waiting = state.busy ? '' : state.dictionary ? t('noFiles') : t('noDictionary');
    $('files').replaceChildren(el('p', { className: 'empty', text: state.worksheets.length ? waiting : t('noFiles') }));
    return;
  }
  const rows = state.files.map((file, index) => {
    const own = figures.get(file.path);
    const translated = file.state === 'translated';
    const allDeclined = translated && own.declined > 0 && own.replacements === 0;
    const changing = translated && file.spots.length > 0;
    const actions = el('td', { className: 'actions' }, [
      changing
        ? el('button', {
            type: 'button',
            'data-key': 'show:' + file.path,
            'aria-current': state.current === file.path ? 'true' : null,
            'aria-label': (state.current === file.path ? t('showing') : t('show')) + ': ' + file.path,
            text: state.current === file.path ? t('showing') : t('show'),
            onclick: () => {
              state.current = file.path;
              render();
              $('changes-heading').focus();
            },
          })
        : null,
      changing
        ? el('button', {
            type: 'button',
            'data-key': 'file:' + file.path,
            'aria-pressed': allDeclined ? 'true' : 'false',
            'aria-label': t('rejectFile') + ': ' + file.path,
            text: t('rejectFile'),
            onclick: () => choose(() => chooseFile(file, allDeclined)),
          })
        : null,
    ]);
    return el('tr', { className: state.current === file.path ? 'current' : '', 'data-file': String(index) }, [
      cell(file.path, 'text'),
      cell(fileState(file), file.state === 'failed' ? 'failed' : ''),
      numberCell(own.labels),
      numberCell(own.changed),
      numberCell(own.replacements),
      actions,
    ]);
  });
  $('files').replaceChildren(
    table(
      [[t('file')], [t('state')], [t('labels'), true], [t('labelsChanged'), true], [t('replacements'), true], [t('choose')]],
      rows,
    ),
  );
}

// A label's text after the choices, each replacement marked: accepted as
// "[keyword→replacement]", declined as the keyword struck through.
function markedText(file, pieces) {
  const td = el('td', { className: 'text' });
  for (const piece of pieces) {
    if (piece.text !== undefined) {
      td.append(showBytes(piece.text, file.codePage850));
      continue;
    }
    const keyword = showBytes(piece.keyword, file.codePage850);
    const replacement = showBytes(piece.replacement, file.codePage850);
    td.append(
      el('mark', {
        className: piece.accepted ? '' : 'declined',
        title: t('replacementLabel', { keyword, replacement }),
        text: piece.accepted ? `[${keyword}→${replacement}]` : `[${keyword}]`,
      }),
    );
  }
  return td;
}

// The texts of the shown file's labels come from the worker when it is
// first shown.
async function loadTexts(file) {
  if (file.texts || file.loading) return;
  file.loading = true;
  const answer = await state.core.request('texts', { path: file.path });
  file.loading = false;
  file.texts = answer.ok ? answer.texts : [];
  if (state.current === file.path) render();
}

function renderChanges() {
  const file = state.files.find((candidate) => candidate.path === state.current);
  $('changes-heading').textContent = file ? t('changes', { file: file.path }) : t('changes', { file: '' }).trim();
  if (!file) {
    $('changes').replaceChildren(el('p', { className: 'empty', text: t('noFileChosen') }));
    return;
  }
  if (file.spots.length === 0) {
    $('changes').replaceChildren(el('p', { className: 'empty', text: t('noChanges') }));
    return;
  }
  if (!file.texts) {
    loadTexts(file);
    return;
  }
  const rows = file.texts.map(([before, after], label) => {
    const replacements = labelReplacements(file, label);
    const total = replacements.length;
    const accepted = replacements.filter((replacement) => replacement.accepted).length;
    const words = accepted === total ? t('labelAccepted') : accepted === 0 ? t('labelRejected') : t('labelPartly', { accepted, total });
    const pieces = labelPieces(before, after, replacements);
    const length = pieces.reduce((sum, piece) => sum + (piece.text !== undefined ? piece.text.length : piece.accepted ? piece.replacement.length : piece.keyword.length), 0);
    const stateCell = el('td', {}, [el('span', { text: words })]);
    if (length > file.limit) stateCell.append(el('span', { className: 'warn', text: t('tooLong', { length, limit: file.limit }) }));
    const place = cellName(file, label);
    return el('tr', {}, [
      numberCell(recordOf(file, label)),
      cell(place),
      cell(showBytes(before, file.codePage850), 'text'),
      markedText(file, pieces),
      stateCell,
      el('td', {}, [
        total
          ? el('button', {
              type: 'button',
              'data-key': `label:${file.path}:${file.spots[label * LABEL_FIELDS]}`,
              'aria-pressed': accepted === 0 ? 'true' : 'false',
              'aria-label': `${t('reject')}: ${t('cell')} ${place}`,
              text: t('reject'),
              onclick: () => choose(() => chooseLabel(file, label, accepted === 0)),
            })
          : null,
      ]),
    ]);
  });
  $('changes').replaceChildren(
    table([[t('record'), true], [t('cell')], [t('before')], [t('after')], [t('state')], [t('choose')]], rows),
  );
}

// At most this many keywords are listed at once; the filter finds others.
const KEYWORDS_SHOWN = 100;

function renderKeywords() {
  if (!state.dictionary) {
    $('keywords').replaceChildren(el('p', { className: 'empty', text: t('noDictionary') }));
    $('keyword-count').textContent = '';
    return;
  }
  const counts = keywordCounts(state.files);
  const wanted = $('keyword-filter').value.trim().toLowerCase();
  const matching = wanted
    ? state.dictionary.keywords.filter(([, , from, to]) => showWord(from).toLowerCase().includes(wanted) || showWord(to).toLowerCase().includes(wanted))
    : state.dictionary.keywords;
  const rows = matching.slice(0, KEYWORDS_SHOWN).map(([entry, line, from, to]) => {
    const never = state.choices.neverKeywords.has(entry);
    const count = counts.get(entry) || 0;
    return el('tr', {}, [
      numberCell(line),
      cell(showWord(from), 'text'),
      cell(showWord(to), 'text'),
      numberCell(count),
      cell(never ? t('keywordNever') : count ? t('keywordUsed') : t('keywordUnused')),
      el('td', {}, [
        el('button', {
          type: 'button',
          'data-key': 'keyword:' + entry,
          'aria-pressed': never ? 'true' : 'false',
          'aria-label': `${t('neverReplace')}: ${showWord(from)}`,
          text: t('neverReplace'),
          onclick: () => choose(() => chooseKeyword(state.choices, state.files, entry, never)),
        }),
      ]),
    ]);
  });
  $('keyword-count').textContent = t('keywordsShown', { shown: rows.length, count: matching.length });
  $('keywords').replaceChildren(
    rows.length
      ? table([[t('line'), true], [t('keyword')], [t('replacement')], [t('replaced'), true], [t('state')], [t('choose')]], rows)
      : el('p', { className: 'empty', text: t('none') }),
  );
}

function renderLongLabels(figures) {
  const rows = [];
  for (const file of state.files) {
    for (const { label, length } of figures.get(file.path).long) {
      rows.push(el('tr', {}, [cell(file.path, 'text'), numberCell(recordOf(file, label)), cell(cellName(file, label)), numberCell(length), numberCell(file.limit)]));
    }
  }
  $('long-labels').replaceChildren(
    rows.length
      ? table([[t('file')], [t('record'), true], [t('cell')], [t('length'), true], [t('limit'), true]], rows)
      : el('p', { className: 'empty', text: t('none') }),
  );
}

// The words left to translate as Save writes the files: those coverage
// found, with the words of every declined change, which stand as they
// were. The worker counts them again whenever a choice changes; it keeps
// the declines it was sent, so only the files whose declines changed are
// sent (none: an empty text) and walked again.
async function refreshWords() {
  const asked = ++state.wordsAsked;
  const now = new Map();
  for (const file of state.files) {
    if (file.state !== 'translated') continue;
    const declined = declinedText(file);
    if (declined !== '') now.set(file.path, declined);
  }
  let words = null;
  if (now.size) {
    const files = [];
    for (const [path, declined] of now) if (state.declinesSent.get(path) !== declined) files.push({ path, declined });
    for (const path of state.declinesSent.keys()) if (!now.has(path)) files.push({ path, declined: '' });
    state.declinesSent = now;
    $('words').setAttribute('aria-busy', 'true');
    try {
      ({ words } = await state.core.request('words', { files }));
    } catch (error) {
      if (asked === state.wordsAsked) setStatus(t('coreFailed', { reason: error.message }));
    }
  }
  if (asked !== state.wordsAsked) return;
  state.words = words;
  $('words').removeAttribute('aria-busy');
  keepingFocus(renderWords);
  document.body.dataset.words = String(asked);
}

function renderWords() {
  const words = (state.words || state.coverage.words).slice(0, 200);
  $('words').replaceChildren(
    words.length
      ? table([[t('word')], [t('count'), true]], words.map(({ word, count }) => el('tr', {}, [cell(word, 'text'), numberCell(count)])))
      : el('p', { className: 'empty', text: t('none') }),
  );
}

function renderOpenState() {
  $('files-state').textContent = state.worksheets.length ? t('filesLoaded', { count: state.worksheets.length }) : t('noFiles');
  const unread = state.unreadFolders;
  $('drop-state').textContent = unread.length ? t('folderUnread', { count: unread.length, names: unread.join(', ') }) : '';
  const messages = [];
  if (state.dictionary) {
    $('dictionary-state').textContent = t('dictionaryLoaded', { name: state.dictionary.name, count: state.dictionary.keywords.length });
    messages.push(...state.dictionary.messages);
  } else if (state.dictionaryProblem && state.dictionaryProblem.lines) {
    $('dictionary-state').textContent = t('glossaryFailed');
    messages.push(...state.dictionaryProblem.lines);
  } else {
    $('dictionary-state').textContent = state.dictionaryProblem ? state.dictionaryProblem.text : t('noDictionary');
  }
  $('dictionary-messages').replaceChildren(...messages.map((line) => el('li', { text: line })));
}

function render() {
  keepingFocus(() => {
    const figures = new Map(state.files.map((file) => [file.path, fileFigures(file)]));
    renderOpenState();
    renderSummary(figures);
    renderFiles(figures);
    renderChanges();
    renderKeywords();
    renderLongLabels(figures);
    renderWords();
  });
}

function choose(action) {
  action();
  render();
  refreshWords();
}

// ---- wiring ---------------------------------------------------------------

function decodeBase64(text) {
  const binary = atob(text);
  const bytes = new Uint8Array(binary.length);
  for (let i = 0; i < binary.length; ++i) bytes[i] = binary.charCodeAt(i);
  return bytes;
}

async function openExample() {
  const example = JSON.parse($('keyswap-example').textContent);
  state.glossary = null;
  state.from = { name: example.from.name, bytes: decodeBase64(example.from.bytes) };
  state.to = { name: example.to.name, bytes: decodeBase64(example.to.bytes) };
  await loadDictionary();
  await openWorksheets(example.worksheets.map(({ name, bytes }) => ({ path: name, bytes: decodeBase64(bytes) })));
}

function pickFile(buttonId, inputId, take) {
  $(buttonId).addEventListener('click', () => $(inputId).click());
  $(inputId).addEventListener('change', async (event) => {
    const files = [...event.target.files];
    event.target.value = '';
    if (files.length) await take(files);
  });
}

// Another dictionary numbers its keywords anew, so no choice carries over.
async function dictionaryChanged() {
  state.choices = makeChoices();
  await loadDictionary();
  await translate();
}

function wire() {
  const select = $('language');
  for (const [code, name] of Object.entries(LANGUAGES)) select.append(el('option', { value: code, text: name, lang: code }));
  select.value = language();
  select.addEventListener('change', () => {
    setLanguage(select.value);
    translatePage(document);
    render();
  });

  pickFile('open-files', 'files-input', async (files) => openWorksheets(await Promise.all(files.map((file) => readFile(file, file.name)))));
  pickFile('open-folder', 'folder-input', async (files) => openWorksheets(await Promise.all(files.map((file) => readFile(file)))));
  pickFile('open-from', 'from-input', async ([file]) => {
    state.glossary = null;
    state.from = { name: file.name, bytes: new Uint8Array(await file.arrayBuffer()) };
    await dictionaryChanged();
  });
  pickFile('open-to', 'to-input', async ([file]) => {
    state.glossary = null;
    state.to = { name: file.name, bytes: new Uint8Array(await file.arrayBuffer()) };
    await dictionaryChanged();
  });
  pickFile('open-glossary', 'glossary-input', async ([file]) => {
    state.glossary = { name: file.name, bytes: new Uint8Array(await file.arrayBuffer()) };
    await dictionaryChanged();
  });
  $('open-example').addEventListener('click', openExample);
  for (const id of ['glossary-charset', 'glossary-header']) {
    $(id).addEventListener('change', async () => {
      if (state.glossary) await dictionaryChanged();
    });
  }

  for (const id of ['keep-case', 'skip-quoted']) {
    $(id).addEventListener('change', async () => {
      await state.core.request('rules', { keepCase: $('keep-case').checked, skipQuoted: $('skip-quoted').checked });
      await translate({ carry: true });
    });
  }

  $('keyword-filter').addEventListener('input', () => keepingFocus(renderKeywords));
  $('accept-all').addEventListener('click', () => choose(() => chooseAll(state.choices, state.files, true)));
  $('reject-all').addEventListener('click', () => choose(() => chooseAll(state.choices, state.files, false)));
  $('save-zip').addEventListener('click', saveZip);
  $('save-folder').addEventListener('click', saveFolder);
  $('save-report').addEventListener('click', saveReport);
  if (!window.showDirectoryPicker) $('save-folder').hidden = true;

  document.addEventListener('dragover', (event) => event.preventDefault());
  document.addEventListener('drop', async (event) => {
    event.preventDefault();
    const { files, unread } = await droppedFiles(event.dataTransfer);
    if (files.length) await openWorksheets(files, unread);
    else if (unread.length) {
      state.unreadFolders = unread;
      renderOpenState();
    }
  });
}

async function start() {
  setLanguage(browserLanguage(navigator.languages));
  translatePage(document);
  wire();
  state.core = startCore($('keyswap-worker').textContent);
  const { characters } = await state.core.request('start');
  setCharacterTables(characters);
  render();
  document.body.dataset.ready = 'true';
  // Where the last translation's time went, for bench/web_page.mjs: the
  // page's marks and the worker's (each on its own clock).
  window.keyswapTiming = () => state.timing;
}

start();
