// The saved files as one zip, folders kept in the entries' names.

import { zipSync } from 'fflate';

// `entries` maps each path ("en/q1/a.wsf") to its bytes.
export function zipFiles(entries) {
  const tree = {};
  for (const [path, bytes] of Object.entries(entries)) tree[path] = [bytes, { level: 6 }];
  return zipSync(tree, { mtime: new Date() });
}
