// Worksheets built from bytes for the page's tests and benchmark: a version
// record, label records (five leading bytes, the text, its NUL), number
// records between them, the end record.

const VERSION_RECORD = 0;
const END_RECORD = 1;
const NUMBER_RECORD = 14;
export const LABEL_V4 = 15;
export const LABEL_OTHER = 22;

function record(parts, type, body) {
  const header = Buffer.alloc(4);
  header.writeUInt16LE(type, 0);
  header.writeUInt16LE(body.length, 2);
  parts.push(header, body);
}

function cellStart(format, column, row) {
  const start = Buffer.alloc(5);
  start[0] = format;
  start.writeUInt16LE(column, 1);
  start.writeUInt16LE(row, 3);
  return start;
}

// `labels`: texts as latin1 strings (one byte per character), each put in
// column A, row by row, with a number record after every third.
export function worksheet(labels, { version = 0x0404 } = {}) {
  const parts = [];
  const versionWord = Buffer.alloc(2);
  versionWord.writeUInt16LE(version, 0);
  record(parts, VERSION_RECORD, versionWord);
  const labelType = version >= 0x0404 && version <= 0x0406 ? LABEL_V4 : LABEL_OTHER;
  labels.forEach((text, row) => {
    record(parts, labelType, Buffer.concat([cellStart(0xff, row % 7, row), Buffer.from(text, 'latin1'), Buffer.from([0])]));
    if (row % 3 === 2) {
      const number = Buffer.alloc(8);
      number.writeDoubleLE(row * 1.5, 0);
      record(parts, NUMBER_RECORD, Buffer.concat([cellStart(2, 1, row), number]));
    }
  });
  record(parts, END_RECORD, Buffer.alloc(0));
  return Buffer.concat(parts);
}

// Every record that is not a label, as hex, in order.
export function otherRecords(bytes) {
  const records = [];
  const version = bytes.readUInt16LE(4);
  const labelType = version >= 0x0404 && version <= 0x0406 ? LABEL_V4 : LABEL_OTHER;
  for (let at = 0; at + 4 <= bytes.length; ) {
    const type = bytes.readUInt16LE(at);
    const length = bytes.readUInt16LE(at + 2);
    if (type !== labelType) records.push(bytes.subarray(at, at + 4 + length).toString('hex'));
    at += 4 + length;
    if (type === END_RECORD) break;
  }
  return records;
}
