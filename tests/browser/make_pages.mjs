// Writes the pages the browser tests open, each made by `markora view` from a capture that
// `markora encode` made and this script then damaged on purpose:
//   node make_pages.mjs MARKORA OUT
import { execFileSync } from 'node:child_process';
import { mkdirSync, rmSync, writeFileSync } from 'node:fs';
import path from 'node:path';

const [markora, given] = process.argv.slice(2);
if (!markora || !given) {
  console.error('usage: node make_pages.mjs MARKORA OUT');
  process.exit(2);
}
const out = path.resolve(given);
// Made anew, so that no page of an earlier run is opened.
rmSync(out, { recursive: true, force: true });
mkdirSync(out, { recursive: true });

// The wire form of each value, from the JSON view's lines.
const encode = (type, values) => values.map((fields) => execFileSync(markora,
  ['encode', type, '--json'], { input: JSON.stringify({ fields }) }));

// The values of the walk-through, over and over.
const settings = (count) => encode('PageNumberSettings', Array.from({ length: count }, (_, i) => [
  { starting_number: i + 1, location: 'PAGENUMBERLOCATION_BOTTOM_CENTER', prefix: 'Page ', font: 'Serif' },
  { starting_number: i + 1, location: 'PAGENUMBERLOCATION_BOTTOM_CENTER', prefix: 'Page ', suffix: ' of 3', font_size: 10 },
  { starting_number: i + 1, location: 'PAGENUMBERLOCATION_TOP_RIGHT', prefix: 'Seite ', font: 'Serif', font_size: 10 },
][i % 3]));

// Damage done to values, each far enough from the next for decoding to find the values after
// it: bytes inserted before one, a presence byte 02, a length prefix that says 2 GiB, the
// last one cut short.
function damaged() {
  const values = settings(20);
  values[2] = Buffer.concat([Buffer.from([0xff, 0xff, 0xff]), values[2]]);
  values[8] = Buffer.from(values[8]);
  values[8][22] = 0x02;  // the font's presence byte, in a value of the third kind
  values[13] = Buffer.from(values[13]);
  values[13].writeUInt32LE(0x7fffffff, 8);  // its prefix's length
  values[19] = values[19].subarray(0, 14);
  return Buffer.concat(values);
}

function page(name, type, bytes) {
  writeFileSync(path.join(out, `${name}.bin`), bytes);
  try {
    // In OUT, so that the page's title is the capture's name.
    execFileSync(markora, ['view', type, `${name}.bin`, '--output', `${name}.html`],
      { cwd: out, stdio: ['ignore', 'ignore', 'pipe'] });
  } catch (error) {
    if (error.status !== 1) throw error;  // 1: the capture is damaged, and the page made
  }
}

page('damaged', 'PageNumberSettings', damaged());
page('trailing', 'Box', Buffer.concat([...encode('Box', [{ min_x: -1.5, min_y: 2, max_x: 3, max_y: 4 }]),
  Buffer.from([0x0a, 0x0d, 0x1a, 0x00, 0x00])]));
page('hostile', 'PageNumberSettings', Buffer.concat(encode('PageNumberSettings',
  [{ prefix: '</script><!--<script>\u2028\u2029x' }])));
// A warning in each of 600 values: a damage list far longer than a screen.
const kinds = settings(3);
const warned = Buffer.from(kinds[2]);
warned[22] = 0x02;  // the font's presence byte
page('many', 'PageNumberSettings', Buffer.concat(Array.from({ length: 600 }, () => warned)));
// 9,000 values, the 8,001st of which holds a needle in its prefix.
const needle = encode('PageNumberSettings', [{ starting_number: 8001,
  location: 'PAGENUMBERLOCATION_TOP_RIGHT', prefix: 'Seite the needle is here ', font: 'Serif' }]);
page('needle', 'PageNumberSettings', Buffer.concat(Array.from({ length: 9000 },
  (_, i) => (i === 8000 ? needle[0] : kinds[i % 3]))));
// 1 MiB of values, then the damaged capture.
const good = Buffer.concat(settings(3));
page('large', 'PageNumberSettings', Buffer.concat([
  ...Array.from({ length: Math.ceil(1024 * 1024 / good.length) }, () => good), damaged()]));
