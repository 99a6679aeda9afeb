// Reads a JSON array of CSS color texts on standard input and prints, for
// each, what culori makes of it: null when it is not a color, otherwise the
// sRGB channels clipped to 0..1, the alpha and the channels of the other
// spaces the tests compare, computed from the clipped color.
import { createRequire } from 'node:module';

// culori is installed in the folder named by ZED_CSS_REFERENCE, not beside
// this script.
const require = createRequire(`${process.env.ZED_CSS_REFERENCE}/`);
const { parse, converter, clampRgb } = require('culori');

const toRgb = converter('rgb');
const spaces = {
  hsl: converter('hsl'), hsv: converter('hsv'), hwb: converter('hwb'),
  oklch: converter('oklch'), lab65: converter('lab65'), lab: converter('lab'),
  xyz65: converter('xyz65'),
};

const chunks = [];
for await (const chunk of process.stdin) chunks.push(chunk);
const texts = JSON.parse(Buffer.concat(chunks).toString('utf8'));
const results = texts.map((text) => {
  let color;
  try {
    color = parse(text);
  } catch {
    return null;  // culori throws on some malformed texts
  }
  if (color === undefined) return null;
  const rgb = clampRgb(toRgb(color));
  const out = { r: rgb.r ?? 0, g: rgb.g ?? 0, b: rgb.b ?? 0, alpha: color.alpha ?? 1 };
  const plain = { mode: 'rgb', r: out.r, g: out.g, b: out.b };
  for (const [name, convert] of Object.entries(spaces)) {
    const c = convert(plain);
    out[name] = Object.fromEntries(
      Object.entries(c).filter(([k]) => k !== 'mode').map(([k, v]) => [k, v ?? 0]));
  }
  return out;
});
process.stdout.write(JSON.stringify(results));
