// The report saved beside the files: keyswap-batch's --report table (a
// header line, then per file its path, status, labels, labels changed,
// replacements, bytes in, bytes out and error, by tabs), with the
// replacements the user rejected last; figures as the choices left them.

const STATUS = { translated: 'translated', passed_over: 'passed-over', failed: 'failed' };

function escaped(text) {
  return String(text).replace(/[\t\n\\]/g, (c) => (c === '\t' ? '\\t' : c === '\n' ? '\\n' : '\\\\'));
}

export function reportTable(rows) {
  let table = 'path\tstatus\tlabels\tlabels_changed\treplacements\tbytes_in\tbytes_out\terror\trejected\n';
  for (const { file, figures, bytesOut } of rows) {
    const translated = file.state === 'translated';
    table +=
      [
        escaped(file.path),
        STATUS[file.state] || 'not-done',
        file.labels || 0,
        translated ? figures.changed : file.changed || 0,
        translated ? figures.replacements : file.replacements || 0,
        file.size,
        translated ? bytesOut : 0,
        escaped(file.error || ''),
        translated ? figures.declined : 0,
      ].join('\t') + '\n';
  }
  return table;
}
