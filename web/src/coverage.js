// keyswap-dict coverage --tsv (UTF-8, decoded) as the page reads it: tables separated by an
// empty line, each with a header line; the page shows the words no keyword
// covered from it.

export function readCoverage(tsv) {
  const tables = tsv
    .split('\n\n')
    .map((block) => block.split('\n').filter((line) => line.length > 0))
    .map((lines) => ({ header: (lines[0] || '').split('\t'), rows: lines.slice(1).map((l) => l.split('\t')) }));
  const find = (first) => tables.find((table) => table.header[0] === first && table.header[1] !== 'keyword') ;
  const files = tables.find((table) => table.header[0] === 'file' && table.header[1] === 'labels');
  const words = find('word');
  return {
    files: files ? files.rows : [],
    words: words ? words.rows.map(([word, count]) => ({ word, count: Number(count) })) : [],
  };
}
