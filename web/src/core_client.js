// The page's side of the worker protocol: each request a promise, progress
// reported to a callback. The worker's source is embedded in the page (a
// file:// page may not load a worker from a file), so it starts from a blob.

export function startCore(source) {
  const url = URL.createObjectURL(new Blob([source], { type: 'text/javascript' }));
  const worker = new Worker(url);
  const pending = new Map();
  let next = 1;

  worker.onmessage = (event) => {
    const message = event.data;
    const waiting = pending.get(message.id);
    if (!waiting) return;
    if (message.type === 'progress') {
      if (waiting.progress) waiting.progress(message.done, message.total);
      return;
    }
    pending.delete(message.id);
    if (message.type === 'done') waiting.resolve(message.answer);
    else waiting.reject(new Error(message.error));
  };

  function request(type, data = {}, progress = null, transfer = []) {
    const id = next++;
    return new Promise((resolve, reject) => {
      pending.set(id, { resolve, reject, progress });
      worker.postMessage({ id, type, ...data }, transfer);
    });
  }

  return { request };
}
