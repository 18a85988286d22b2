// The verdict recomputed from the tool's --json --metrics lines, by the rules the README
// gives: figures as printed, quartiles by linear interpolation between the nearest ranks,
// the closer method by an SSIM higher by more than the margin (as seen on the page for a
// transparent picture), robust when --json says every reference agrees.
const GROUPS = [
  ['all', () => true],
  ['reduced', (r, size) => Math.max(r.width, r.height) > size],
  ['enlarged', (r, size) => Math.max(r.width, r.height) < size],
  ['kept', (r, size) => Math.max(r.width, r.height) === size],
  ['jpeg', (r) => r.kind === 'jpeg'],
  ['png', (r) => r.kind === 'png'],
  ['gif', (r) => r.kind === 'gif'],
  ['bmp', (r) => r.kind === 'bmp'],
  ['transparent', (r) => r.transparent],
  ['opaque', (r) => !r.transparent],
];

export function quantile(sorted, p) {
  const index = p * (sorted.length - 1);
  const below = Math.floor(index);
  const t = index - below;
  const a = sorted[below];
  if (t === 0 || below + 1 >= sorted.length) return a;
  const b = sorted[below + 1];
  if (a === b) return a;
  const span = b - a;
  const step = span * t;
  return a + step;
}

const number = (v) => (v === 'inf' ? Infinity : v);
// The figures a picture's verdict goes by: as seen on the page where it has them.
export const judged = (t, figure) => (t[`seen_${figure}`] !== undefined ? t[`seen_${figure}`] : t[figure]);
export const MARGIN = 0.005;
const tenThousandths = (v) => Math.round(v * 10000);
export function closerOf(r, margin = MARGIN) {
  const gap = tenThousandths(judged(r.smooth, 'ssim')) - tenThousandths(judged(r.stretched, 'ssim'));
  const allowed = tenThousandths(margin);
  return gap > allowed ? 'smooth' : -gap > allowed ? 'stretched' : 'equal';
}
export const ssimText = (v) => v.toFixed(4);
export const psnrText = (v) => (v === Infinity ? '∞' : v.toFixed(2));

// The texts the page should show, keyed "group method figure stat" ("all smooth ssim median"),
// "group method closer", "group method robust", "group count" and "group equal".
export function expectedVerdict(records, size) {
  const measured = records.filter((r) => !r.error && r.smooth && r.stretched);
  const cells = new Map();
  for (const [key, belongs] of GROUPS) {
    const members = measured.filter((r) => belongs(r, size));
    if (!members.length) continue;
    cells.set(`${key} count`, String(members.length));
    let equal = 0;
    const closer = { smooth: 0, stretched: 0 };
    const robust = { smooth: 0, stretched: 0 };
    for (const r of members) {
      const c = closerOf(r);
      if (c === 'equal') equal += 1;
      else {
        closer[c] += 1;
        if (r.robust) robust[c] += 1;
      }
    }
    cells.set(`${key} equal`, String(equal));
    for (const m of ['smooth', 'stretched']) {
      cells.set(`${key} ${m} closer`, String(closer[m]));
      cells.set(`${key} ${m} robust`, String(robust[m]));
      for (const [figure, text] of [['ssim', ssimText], ['psnr', psnrText]]) {
        const sorted = members.map((r) => number(judged(r[m], figure))).sort((a, b) => a - b);
        for (const [stat, p] of [['q1', 0.25], ['median', 0.5], ['q3', 0.75]]) {
          cells.set(`${key} ${m} ${figure} ${stat}`, text(quantile(sorted, p)));
        }
      }
    }
  }
  return cells;
}
