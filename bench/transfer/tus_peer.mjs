// Peer for the tus benchmark: sends a file to an existing tus upload address with
// tus-js-client, in 50 MiB chunks like the host. Usage: node tus_peer.mjs <file> <uploadUrl>
import fs from 'node:fs';
import * as tus from 'tus-js-client';

const [file, uploadUrl] = process.argv.slice(2);
const size = fs.statSync(file).size;
const upload = new tus.Upload(fs.createReadStream(file), {
  uploadUrl,
  uploadSize: size,
  chunkSize: 52428800,
  retryDelays: [],
  onError(err) {
    console.error(`tus peer failed: ${err}`);
    process.exit(1);
  },
  onSuccess() {
    process.exit(0);
  },
});
upload.start();
