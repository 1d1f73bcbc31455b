// The user's choices and the figures they give. Each translated file holds
// its changing labels and their replacements as numbers (the core's
// layout: five per label, six per replacement) and a flag per replacement,
// set where the user declined it. The last choice that covers a
// replacement decides it: per label, per keyword across all files, per
// file, or all.

export const LABEL_FIELDS = 5; // number, record, column, row, text length
export const REPLACEMENT_FIELDS = 6; // label, start, length, entry, written, same bytes

// Gives a translated file its flags and the index of each label's first
// replacement.
export function prepareFile(file) {
  const labels = file.spots.length / LABEL_FIELDS;
  const count = file.reps.length / REPLACEMENT_FIELDS;
  file.declined = new Uint8Array(count);
  file.firstRep = new Int32Array(labels + 1);
  let rep = 0;
  for (let label = 0; label <= labels; ++label) {
    while (rep < count && file.reps[rep * REPLACEMENT_FIELDS] < label) ++rep;
    file.firstRep[label] = rep;
  }
}

export function makeChoices() {
  return { neverKeywords: new Set() };
}

const translated = (file) => file.state === 'translated';

export function chooseLabel(file, label, accept) {
  file.declined.fill(accept ? 0 : 1, file.firstRep[label], file.firstRep[label + 1]);
}

export function chooseKeyword(choices, files, entry, accept) {
  if (accept) choices.neverKeywords.delete(entry);
  else choices.neverKeywords.add(entry);
  for (const file of files.filter(translated)) {
    for (let rep = 0; rep < file.declined.length; ++rep) {
      if (file.reps[rep * REPLACEMENT_FIELDS + 3] === entry) file.declined[rep] = accept ? 0 : 1;
    }
  }
}

export function chooseFile(file, accept) {
  file.declined.fill(accept ? 0 : 1);
}

export function chooseAll(choices, files, accept) {
  if (accept) choices.neverKeywords.clear();
  for (const file of files.filter(translated)) chooseFile(file, accept);
}

// The label's replacements: {index (in the label), start, length, entry,
// written, accepted}.
export function labelReplacements(file, label) {
  const list = [];
  for (let rep = file.firstRep[label]; rep < file.firstRep[label + 1]; ++rep) {
    const at = rep * REPLACEMENT_FIELDS;
    list.push({
      index: rep - file.firstRep[label],
      start: file.reps[at + 1],
      length: file.reps[at + 2],
      entry: file.reps[at + 3],
      written: file.reps[at + 4],
      accepted: file.declined[rep] === 0,
    });
  }
  return list;
}

// What the core is sent for a file: "LABEL:I,I;LABEL:I", labels by their
// number in the worksheet, replacements by their place in the label.
export function declinedText(file) {
  const parts = [];
  const labels = file.firstRep.length - 1;
  for (let label = 0; label < labels; ++label) {
    const places = [];
    for (let rep = file.firstRep[label]; rep < file.firstRep[label + 1]; ++rep) {
      if (file.declined[rep]) places.push(rep - file.firstRep[label]);
    }
    if (places.length) parts.push(file.spots[label * LABEL_FIELDS] + ':' + places.join(','));
  }
  return parts.join(';');
}

// A file's figures under the choices, as keyswap-dict coverage counts them
// (labels, labels changed, replacements made), the replacements declined,
// and the labels longer than their worksheet allows ({label, length}).
export function fileFigures(file) {
  const figures = { labels: file.labels || 0, changed: 0, replacements: 0, declined: 0, long: [] };
  if (!translated(file)) {
    figures.changed = file.changed || 0;
    figures.replacements = file.replacements || 0;
    return figures;
  }
  const labels = file.firstRep.length - 1;
  for (let label = 0; label < labels; ++label) {
    let changes = false;
    let length = file.spots[label * LABEL_FIELDS + 4];
    for (let rep = file.firstRep[label]; rep < file.firstRep[label + 1]; ++rep) {
      const at = rep * REPLACEMENT_FIELDS;
      if (file.declined[rep]) {
        figures.declined += 1;
        continue;
      }
      figures.replacements += 1;
      length += file.reps[at + 4] - file.reps[at + 2];
      if (file.reps[at + 5] === 0) changes = true;
    }
    if (changes) figures.changed += 1;
    if (length > file.limit) figures.long.push({ label, length });
  }
  return figures;
}

// Replacements made per dictionary entry, over every file.
export function keywordCounts(files) {
  const counts = new Map();
  for (const file of files.filter(translated)) {
    for (let rep = 0; rep < file.declined.length; ++rep) {
      if (file.declined[rep]) continue;
      const entry = file.reps[rep * REPLACEMENT_FIELDS + 3];
      counts.set(entry, (counts.get(entry) || 0) + 1);
    }
  }
  return counts;
}

// The cell's name as keyswap-dict names it: the column in letters (0 is
// A, 26 AA), the row from 1; "?" for a label without a cell.
export function cellName(file, label) {
  let column = file.spots[label * LABEL_FIELDS + 2];
  const row = file.spots[label * LABEL_FIELDS + 3];
  if (column < 0) return '?';
  let letters = '';
  for (column += 1; column > 0; column = Math.floor((column - 1) / 26)) {
    letters = String.fromCharCode(65 + ((column - 1) % 26)) + letters;
  }
  return letters + (row + 1);
}

export function recordOf(file, label) {
  return file.spots[label * LABEL_FIELDS + 1];
}

// A replacement as it is known across translations of the same files: its
// label's number, its place and length in the label's text as stored, and
// its dictionary entry. A change of the rules leaves the stored texts as
// they are, so a replacement found again under this name is the same
// change.
function replacementKey(file, rep) {
  const at = rep * REPLACEMENT_FIELDS;
  const label = file.spots[file.reps[at] * LABEL_FIELDS];
  return `${label}:${file.reps[at + 1]}:${file.reps[at + 2]}:${file.reps[at + 3]}`;
}

// What the reader chose for each replacement of `files`, to carry over to
// a translation of the same files under other rules: per path, each
// replacement's key and whether it was declined, and whether every change
// of the file was.
export function rememberChoices(files) {
  const remembered = new Map();
  for (const file of files.filter(translated)) {
    const flags = new Map();
    for (let rep = 0; rep < file.declined.length; ++rep) flags.set(replacementKey(file, rep), file.declined[rep]);
    const whole = file.declined.length > 0 && file.declined.every((flag) => flag === 1);
    remembered.set(file.path, { flags, whole });
  }
  return remembered;
}

// Gives the freshly prepared `files` the choices remembered: a replacement
// found again keeps its flag; a new one is declined where its keyword is
// never replaced or its file was declined whole. Returns how many declined
// replacements are not found again and stand under no choice that still
// holds (a keyword never replaced, a file declined whole): rejections lost.
export function carryChoices(remembered, choices, files) {
  const foundIn = new Map();
  for (const file of files.filter(translated)) {
    const before = remembered.get(file.path);
    const found = new Set();
    for (let rep = 0; rep < file.declined.length; ++rep) {
      const key = replacementKey(file, rep);
      const flag = before ? before.flags.get(key) : undefined;
      if (flag !== undefined) {
        file.declined[rep] = flag;
        found.add(key);
      } else {
        const entry = file.reps[rep * REPLACEMENT_FIELDS + 3];
        file.declined[rep] = choices.neverKeywords.has(entry) || (before && before.whole) ? 1 : 0;
      }
    }
    foundIn.set(file.path, found);
  }
  let lost = 0;
  for (const [path, before] of remembered) {
    const found = foundIn.get(path);
    if (found && before.whole) continue;
    for (const [key, flag] of before.flags) {
      const entry = Number(key.slice(key.lastIndexOf(':') + 1));
      if (flag && !(found && found.has(key)) && !choices.neverKeywords.has(entry)) lost += 1;
    }
  }
  return lost;
}
