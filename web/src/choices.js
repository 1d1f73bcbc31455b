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
