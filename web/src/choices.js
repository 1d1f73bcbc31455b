// The user's choices and the figures they give. A choice declines or
// accepts replacements; every replacement is named by its file, its label's
// number and its place in the label. The last choice that covers a
// replacement decides it: per label, per keyword across all files, per
// file, or all.

import { labelPieces, savedText } from './labels.js';

export function makeChoices() {
  return { declined: new Map(), neverKeywords: new Set() };
}

function declinedIn(choices, path) {
  let set = choices.declined.get(path);
  if (!set) {
    set = new Set();
    choices.declined.set(path, set);
  }
  return set;
}

const key = (label, index) => label + ':' + index;

// Declines (accept false) or accepts the replacements of `file` that `pick`
// returns true for: pick(change, [start, length, entry, written]).
export function choose(choices, file, accept, pick) {
  const set = declinedIn(choices, file.path);
  for (const change of file.changes || []) {
    change.replacements.forEach((replacement, index) => {
      if (!pick(change, replacement)) return;
      if (accept) set.delete(key(change.n, index));
      else set.add(key(change.n, index));
    });
  }
}

export function chooseLabel(choices, file, change, accept) {
  choose(choices, file, accept, (candidate) => candidate === change);
}

export function chooseKeyword(choices, files, entry, accept) {
  if (accept) choices.neverKeywords.delete(entry);
  else choices.neverKeywords.add(entry);
  for (const file of files) choose(choices, file, accept, (change, [, , used]) => used === entry);
}

export function chooseFile(choices, file, accept) {
  choose(choices, file, accept, () => true);
}

export function chooseAll(choices, files, accept) {
  if (accept) choices.neverKeywords.clear();
  for (const file of files) chooseFile(choices, file, accept);
}

// The places declined in one label, as numbers.
export function declinedOf(choices, path, change) {
  const set = choices.declined.get(path);
  const places = new Set();
  if (!set) return places;
  change.replacements.forEach((_, index) => {
    if (set.has(key(change.n, index))) places.add(index);
  });
  return places;
}

// What the core is sent for a file: "LABEL:I,I;LABEL:I".
export function declinedText(choices, file) {
  const set = choices.declined.get(file.path);
  if (!set || set.size === 0) return '';
  const byLabel = new Map();
  for (const item of set) {
    const [label, index] = item.split(':');
    if (!byLabel.has(label)) byLabel.set(label, []);
    byLabel.get(label).push(index);
  }
  return [...byLabel].map(([label, places]) => label + ':' + places.join(',')).join(';');
}

// A file's figures under the choices: as keyswap-dict coverage counts them
// (labels, labels changed, replacements made), replacements declined, and
// the labels longer than their worksheet allows.
export function fileFigures(choices, file) {
  const figures = { labels: file.labels || 0, changed: 0, replacements: 0, declined: 0, long: [] };
  if (file.state !== 'translated') return figures;
  for (const change of file.changes) {
    const declined = declinedOf(choices, file.path, change);
    const pieces = labelPieces(change, declined);
    const text = savedText(pieces);
    if (text !== change.before) figures.changed += 1;
    figures.replacements += change.replacements.length - declined.size;
    figures.declined += declined.size;
    if (text.length > file.limit) figures.long.push({ change, length: text.length });
  }
  return figures;
}

// Replacements made per dictionary entry, over every file.
export function keywordCounts(choices, files) {
  const counts = new Map();
  for (const file of files) {
    if (file.state !== 'translated') continue;
    for (const change of file.changes) {
      const declined = declinedOf(choices, file.path, change);
      change.replacements.forEach(([, , entry], index) => {
        if (!declined.has(index)) counts.set(entry, (counts.get(entry) || 0) + 1);
      });
    }
  }
  return counts;
}
