// A label's texts as the page shows them: stored bytes (one character per
// byte, as the core sends them) turned into the characters of the file's
// code page, and a label's text with some of its replacements declined.

let tables = null;

export function setCharacterTables(characters) {
  tables = {
    codePage850: characters.codePage850.map((code) => String.fromCodePoint(code)),
    codePage1252: characters.codePage1252.map((code) => String.fromCodePoint(code)),
    plain850: characters.plain850.map((code) => String.fromCodePoint(code)),
  };
}

// The characters of `bytes` (a string of char codes 0-255).
export function showBytes(bytes, codePage850) {
  const table = codePage850 ? tables.codePage850 : tables.codePage1252;
  let text = '';
  for (let i = 0; i < bytes.length; ++i) text += table[bytes.charCodeAt(i)];
  return text;
}

// The characters of a dictionary's keyword or replacement: dictionaries
// for version-4 worksheets are kept in code page 850.
export function showWord(bytes) {
  let text = '';
  for (let i = 0; i < bytes.length; ++i) text += tables.plain850[bytes.charCodeAt(i)];
  return text;
}

// The pieces of a label's text after translation with its replacements
// (labelReplacements) as chosen: plain text between them, and each
// replacement with its keyword as it stood and what it became. Mirrors what
// the core writes.
export function labelPieces(before, after, replacements) {
  const pieces = [];
  let inBefore = 0;
  let inAfter = 0;
  for (const replacement of replacements) {
    const kept = replacement.start - inBefore;
    if (kept > 0) pieces.push({ text: after.slice(inAfter, inAfter + kept) });
    inAfter += kept;
    pieces.push({
      ...replacement,
      keyword: before.slice(replacement.start, replacement.start + replacement.length),
      replacement: after.slice(inAfter, inAfter + replacement.written),
    });
    inAfter += replacement.written;
    inBefore = replacement.start + replacement.length;
  }
  if (inAfter < after.length) pieces.push({ text: after.slice(inAfter) });
  return pieces;
}
