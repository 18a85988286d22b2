// The report page's script: it renders the run's data from the JSON block and works out no
// figure of its own. Every number shown comes from velmora-thumbs as it is in the data.
'use strict';
(() => {
  const data = JSON.parse(document.getElementById('report-data').textContent);
  // The methods' names and their order, left to right, as the tool and the windows give them.
  const NAMES = Object.fromEntries(data.methods.map((m) => [m.key, m.name]));
  const METHODS = data.methods.map((m) => m.key);
  const GROUPS = {
    all: 'All pictures', reduced: 'Reductions', enlarged: 'Enlargements', kept: 'Kept at their size',
    jpeg: 'JPEG', png: 'PNG', gif: 'GIF', bmp: 'BMP', transparent: 'Transparent sources ◐', opaque: 'Opaque sources',
  };
  const PAGE_SIZE = 50;
  const pictures = data.pictures;
  const methodClass = (m) => (m === 'smooth' ? 's' : 't');

  // --- Small helpers ---------------------------------------------------------------------

  function el(tag, attributes, ...children) {
    const node = document.createElement(tag);
    for (const [key, value] of Object.entries(attributes || {})) {
      if (value === undefined || value === null || value === false) continue;
      if (key === 'class') node.className = value;
      else if (key === 'text') node.textContent = value;
      else if (key.startsWith('on')) node.addEventListener(key.slice(2), value);
      else node.setAttribute(key, value === true ? '' : String(value));
    }
    for (const child of children.flat()) {
      if (child === null || child === undefined || child === false) continue;
      node.append(child instanceof Node ? child : document.createTextNode(String(child)));
    }
    return node;
  }
  const SVG_NS = 'http://www.w3.org/2000/svg';
  function svg(tag, attributes, ...children) {
    const node = document.createElementNS(SVG_NS, tag);
    for (const [key, value] of Object.entries(attributes || {})) {
      if (value === undefined || value === null) continue;
      if (key === 'text') node.textContent = value;
      else if (key.startsWith('on')) node.addEventListener(key.slice(2), value);
      else node.setAttribute(key, String(value));
    }
    for (const child of children.flat()) if (child) node.append(child);
    return node;
  }
  const isInf = (v) => v === 'inf';
  const ssimText = (v) => (isInf(v) ? '∞' : v.toFixed(4));
  const psnrText = (v) => (isInf(v) ? '∞' : v.toFixed(2));
  const psnrNumber = (v) => (isInf(v) ? Infinity : v);
  const plural = (n, one, many) => `${n} ${n === 1 ? one : many}`;
  // CSS pixels for a length in device pixels: thumbnails are shown pixel for pixel, and
  // magnified by whole numbers of device pixels, on any screen scale.
  const devicePx = (n) => `${n / window.devicePixelRatio}px`;
  const snapToDevice = (cssPx) => Math.round(cssPx * window.devicePixelRatio) / window.devicePixelRatio;
  function scalingNote(entry) {
    if (entry.scaling === 'enlarged') return `enlarged ×${entry.factor.toFixed(2)}`;
    if (entry.scaling === 'kept') return 'kept at its size';
    return `reduced ×${entry.factor.toFixed(2)}`;
  }
  // A path that may break after each slash, never inside a name's word.
  function breakablePath(path) {
    const parts = path.split('/');
    return parts.flatMap((part, i) => (i < parts.length - 1 ? [`${part}/`, el('wbr')] : [part]));
  }

  // Axis ticks on round numbers: steps of 1, 2 or 5 times a power of ten, about `count` of
  // them between lo and hi, and the ends moved out to the ticks around the data.
  function niceTicks(lo, hi, count) {
    const span = hi > lo ? hi - lo : Math.abs(hi) || 1;
    const raw = span / count;
    const power = 10 ** Math.floor(Math.log10(raw));
    const step = [1, 2, 5, 10].map((f) => f * power).find((s) => s >= raw - 1e-12);
    const first = Math.floor(lo / step + 1e-9) * step, last = Math.ceil(hi / step - 1e-9) * step;
    const decimals = Math.max(0, -Math.floor(Math.log10(step) + 1e-9));
    const values = [];
    for (let v = first; v <= last + step / 2; v += step) values.push(Number(v.toFixed(decimals)));
    if (values.length < 2) values.push(Number((first + step).toFixed(decimals)));
    return { lo: values[0], hi: values.at(-1), values, text: (v) => v.toFixed(decimals) };
  }

  // A chart's width in CSS pixels, drawn one unit to the pixel so that its text keeps its size
  // on any screen.
  const chartWidth = (box, most) => Math.max(280, Math.min(most, Math.floor(box.clientWidth || most)));

  // --- Header ------------------------------------------------------------------------------

  function renderHeader() {
    const c = data.counts;
    const sizes = data.sizes.length > 1
      ? `thumbnails written at ${data.size} px; figures also at ${data.sizes.slice(1).join(', ')} px`
      : `thumbnails at ${data.size} px`;
    const summary = document.getElementById('summary');
    // Failures first: a list of warnings never hides them.
    summary.append(
      el('b', { text: plural(c.measured, 'picture', 'pictures') }), `, ${sizes}`,
      c.failed ? el('span', {}, ' · ', el('a', { href: '#failures', text: `${c.failed} failed` })) : ' · none failed',
      data.warnings.length ? el('span', {}, ' · ', el('a', { href: '#warnings', text: plural(data.warnings.length, 'warning', 'warnings') })) : '',
      c.leftOut ? el('span', {}, ' · ', el('a', { href: '#left-out', text: `${c.leftOut} left out` })) : '',
    );
    const command = [data.tool.split(' ')[0], ...data.arguments].join(' ');
    const made = el('p', { class: 'note command' }, 'Made by ', el('code', { text: command }), ` (${data.tool}).`);
    summary.after(made);
    if (data.warnings.length) {
      made.after(el('details', { id: 'warnings', class: 'note' },
        el('summary', { text: plural(data.warnings.length, 'warning', 'warnings') }),
        el('ul', {}, data.warnings.map((w) => el('li', { class: 'wrap', text: `velmora-thumbs: ${w}` })))));
    }
    const nav = document.getElementById('contents');
    for (const [href, text] of [['#verdict', 'Verdict'], ['#plot', 'Every picture'], ['#gallery', 'Gallery'],
      ['#failures', 'Failures'], ['#left-out', 'Files left out']]) {
      nav.append(el('a', { href, text }));
    }
  }

  // --- The verdict ------------------------------------------------------------------------

  let verdictSize = data.size;

  // The verdict at the written size in one sentence a group, first on the page. A group's own
  // sentence is used when the data has one.
  function verdictSentence(verdict, g) {
    const leader = g.smooth.closer >= g.stretched.closer ? 'smooth' : 'stretched';
    const other = leader === 'smooth' ? 'stretched' : 'smooth';
    return [`At ${verdict.size} px `, el('b', { class: methodClass(leader), text: NAMES[leader] }),
      ` is the closer one on ${g[leader].closer} of ${plural(g.count, 'picture', 'pictures')}`,
      `; ${NAMES[other]} on ${g[other].closer}`, g.equal ? `; equal on ${g.equal}.` : '.'];
  }

  function renderHeadline() {
    const box = document.getElementById('headline');
    box.replaceChildren();
    const verdict = data.verdicts.find((v) => v.size === data.size);
    const groups = verdict ? verdict.groups : [];
    if (!groups.length) {
      box.append(el('p', { class: 'headline empty', text: 'No picture has figures.' }));
      return;
    }
    // The tool's own sentence, one clause per group, when the data has it.
    if (typeof verdict.headline === 'string') {
      box.append(el('p', { class: 'headline', text: `At ${verdict.size} px: ${verdict.headline}` }));
      return;
    }
    for (const g of groups) {
      if (g.key !== 'all' && typeof g.headline !== 'string') continue;
      box.append(el('p', { class: 'headline', 'data-group': g.key },
        typeof g.headline === 'string' ? g.headline : verdictSentence(verdict, g)));
    }
  }

  function renderVerdict() {
    const tabs = document.getElementById('verdict-sizes');
    tabs.replaceChildren();
    if (data.sizes.length > 1) {
      for (const v of data.verdicts) {
        tabs.append(el('button', {
          type: 'button', role: 'tab', 'data-size': v.size, 'aria-selected': String(v.size === verdictSize),
          text: `${v.size} px${v.size === data.size ? ' (written)' : ''}`,
          onclick: () => { verdictSize = v.size; renderVerdict(); renderSizeChart(); },
        }));
      }
    }
    const verdict = data.verdicts.find((v) => v.size === verdictSize);
    const table = document.getElementById('verdict-table');
    table.replaceChildren();
    const stacked = document.getElementById('verdict-stacked');
    stacked.replaceChildren();
    const line = document.getElementById('verdict-line');
    line.replaceChildren();
    const all = verdict && verdict.groups.find((g) => g.key === 'all');
    if (!all) {
      line.append(el('span', { class: 'empty', text: 'No picture has figures.' }));
      return;
    }
    // The words are the tool's own: the same sentence ends a --metrics run on a terminal.
    if (verdict.headline) line.append(`At ${verdict.size} px: ${verdict.headline}`);
    else line.append(...verdictSentence(verdict, all));
    document.getElementById('verdict-robust').textContent =
      `${data.robustMeaning} Closer means by more than ${data.margin} SSIM; within it the two are equal.`;

    const head = el('thead', {},
      el('tr', {}, el('th', { rowspan: 2, text: 'Pictures' }), el('th', { rowspan: 2, text: 'Count' }),
        el('th', { colspan: 2, text: 'SSIM' }), el('th', { colspan: 2, text: 'PSNR (dB)' }),
        el('th', { colspan: 3, text: 'Closer on' })),
      el('tr', {}, ...METHODS.map((m) => el('th', { class: methodClass(m), text: NAMES[m] })),
        ...METHODS.map((m) => el('th', { class: methodClass(m), text: NAMES[m] })),
        ...METHODS.map((m) => el('th', { class: methodClass(m), text: NAMES[m] })),
        el('th', { text: 'Equal' })));
    const body = el('tbody');
    const spreadCell = (g, m, figure, text, marked) => {
      const s = g[m][figure];
      const cell = (stat) => el('span', marked
        ? { 'data-group': g.key, 'data-method': m, 'data-figure': figure, 'data-stat': stat, text: text(s[stat]) }
        : { text: text(s[stat]) });
      return [cell('median'), el('br'), el('span', { class: 'q' }, '(', cell('q1'), '–', cell('q3'), ')')];
    };
    for (const g of verdict.groups) {
      const count = (m) => el('td', {},
        el('span', { 'data-group': g.key, 'data-method': m, 'data-figure': 'closer', text: g[m].closer }), el('br'),
        el('span', { class: 'q' }, '(',
          el('span', { 'data-group': g.key, 'data-method': m, 'data-figure': 'robust', text: g[m].robust }),
          ' robust)'));
      body.append(el('tr', { 'data-group': g.key },
        el('th', { scope: 'row', text: GROUPS[g.key] || g.key }),
        el('td', { 'data-group': g.key, 'data-figure': 'count', text: g.count }),
        ...METHODS.map((m) => el('td', {}, spreadCell(g, m, 'ssim', ssimText, true))),
        ...METHODS.map((m) => el('td', {}, spreadCell(g, m, 'psnr', psnrText, true))),
        ...METHODS.map(count),
        el('td', {}, el('span', { 'data-group': g.key, 'data-figure': 'equal', text: g.equal }))));
    }
    table.append(head, body);

    // On a narrow screen: one table a method, its figures under each other.
    for (const m of METHODS) {
      stacked.append(el('table', { class: 'figures stacked' },
        el('caption', { class: methodClass(m), text: NAMES[m] }),
        el('thead', {}, el('tr', {}, el('th', { text: 'Pictures' }), el('th', { text: 'SSIM' }),
          el('th', { text: 'PSNR (dB)' }), el('th', { text: 'Closer on' }))),
        el('tbody', {}, verdict.groups.map((g) => el('tr', {},
          el('th', { scope: 'row' }, GROUPS[g.key] || g.key, el('br'), el('span', { class: 'q', text: `${g.count}` })),
          el('td', {}, spreadCell(g, m, 'ssim', ssimText, false)),
          el('td', {}, spreadCell(g, m, 'psnr', psnrText, false)),
          el('td', { text: `${g[m].closer}${g.equal ? ` (equal ${g.equal})` : ''}` }))))));
    }
  }

  // A chart of each method's median (its quartiles as a band) against the size.
  let chartFigure = 'ssim';
  function renderSizeChart() {
    const box = document.getElementById('size-chart-box');
    if (data.sizes.length < 2) return;
    box.hidden = false;
    const series = METHODS.map((m) => ({
      m,
      points: data.verdicts.map((v) => {
        const all = v.groups.find((g) => g.key === 'all');
        if (!all) return null;
        const s = all[m][chartFigure];
        return { size: v.size, q1: psnrNumber(s.q1), median: psnrNumber(s.median), q3: psnrNumber(s.q3) };
      }).filter(Boolean),
    }));
    const values = series.flatMap((s) => s.points.flatMap((p) => [p.q1, p.median, p.q3])).filter(Number.isFinite);
    const holder = document.getElementById('size-chart');
    const W = chartWidth(holder, 1240), H = 300, L = 56, R = 20, T = 14, B = 44;
    const sizes = data.verdicts.map((v) => v.size);
    const x0 = Math.min(...sizes), x1 = Math.max(...sizes);
    let y0 = values.length ? Math.min(...values) : 0, y1 = values.length ? Math.max(...values) : 1;
    if (chartFigure === 'ssim') y1 = Math.min(1, y1);
    const ticks = niceTicks(y0, y1, 5);
    y0 = ticks.lo;
    y1 = ticks.hi;
    const sizeTicks = niceTicks(x0, x1, Math.max(2, Math.floor((W - L - R) / 70)));
    const X = (s) => L + (x1 === x0 ? (W - L - R) / 2 : ((s - x0) / (x1 - x0)) * (W - L - R));
    // An infinite PSNR (identical pictures) sits on the top edge.
    const Y = (v) => (Number.isFinite(v) ? T + (1 - (v - y0) / (y1 - y0)) * (H - T - B) : T);
    const root = svg('svg', { viewBox: `0 0 ${W} ${H}`, width: W, height: H, role: 'img',
      'aria-label': `Median ${chartFigure.toUpperCase()} of each method against the thumbnail size` });
    const grid = svg('g', { class: 'grid' });
    const axis = svg('g', { class: 'axis' });
    for (const v of ticks.values) {
      grid.append(svg('line', { x1: L, x2: W - R, y1: Y(v), y2: Y(v) }));
      axis.append(svg('text', { x: L - 6, y: Y(v) + 4, 'text-anchor': 'end', text: ticks.text(v) }));
    }
    for (const s of sizeTicks.values.filter((v) => v >= x0 && v <= x1)) {
      axis.append(svg('text', { x: X(s), y: H - B + 18, 'text-anchor': 'middle', text: sizeTicks.text(s) }));
      axis.append(svg('line', { x1: X(s), x2: X(s), y1: H - B, y2: H - B + 5 }));
    }
    axis.append(svg('text', { x: (L + W - R) / 2, y: H - 6, 'text-anchor': 'middle', text: 'thumbnail size (px)' }));
    axis.append(svg('text', { x: 14, y: (T + H - B) / 2, 'text-anchor': 'middle',
      transform: `rotate(-90 14 ${(T + H - B) / 2})`, text: chartFigure === 'ssim' ? 'SSIM' : 'PSNR (dB)' }));
    root.append(grid, axis);
    for (const { m, points } of series) {
      const color = `var(--${m})`;
      if (points.length > 1) {
        const band = points.map((p) => `${X(p.size)},${Y(p.q3)}`).concat(
          points.slice().reverse().map((p) => `${X(p.size)},${Y(p.q1)}`));
        root.append(svg('polygon', { class: 'band', points: band.join(' '), fill: color, 'fill-opacity': 0.14 }));
        root.append(svg('polyline', { points: points.map((p) => `${X(p.size)},${Y(p.median)}`).join(' '),
          fill: 'none', stroke: color, 'stroke-width': 2 }));
      }
      for (const p of points) {
        const v = data.verdicts.find((vv) => vv.size === p.size).groups.find((g) => g.key === 'all')[m][chartFigure];
        const text = chartFigure === 'ssim' ? ssimText : psnrText;
        root.append(svg('circle', {
          cx: X(p.size), cy: Y(p.median), r: p.size === verdictSize ? 6 : 4, fill: color, class: 'point',
          tabindex: 0, role: 'button',
          'aria-label': `${NAMES[m]} at ${p.size} px: median ${text(v.median)}`,
          onclick: () => { verdictSize = p.size; renderVerdict(); renderSizeChart(); },
          onkeydown: (e) => {
            if (e.key === 'Enter' || e.key === ' ') { e.preventDefault(); verdictSize = p.size; renderVerdict(); renderSizeChart(); }
          },
        }, svg('title', { text: `${NAMES[m]} at ${p.size} px: median ${text(v.median)} (${text(v.q1)}–${text(v.q3)})` })));
      }
    }
    holder.replaceChildren(root);
    const legend = document.getElementById('size-chart-legend');
    legend.replaceChildren(...METHODS.flatMap((m) => [
      el('li', {}, el('span', { class: `swatch line ${methodClass(m)}` }), `${NAMES[m]}: median`),
      el('li', {}, el('span', { class: `swatch band ${methodClass(m)}` }),
        `${NAMES[m]}: first to third quartile (the middle half of the pictures)`),
    ]), el('li', { class: 'muted', text: 'Where the bands overlap, the middle halves of both methods overlap.' }));
  }

  // --- The plot of every picture -------------------------------------------------------------

  function showTip(text, x, y) {
    const tip = document.getElementById('tip');
    tip.hidden = false;
    tip.textContent = text;
    // Kept inside the window, on a phone too.
    const width = Math.min(420, window.innerWidth - 16);
    tip.style.maxWidth = `${width}px`;
    tip.style.left = `${Math.max(8, Math.min(x + 14, window.innerWidth - width - 8))}px`;
    tip.style.top = `${y + 14}px`;
  }
  const hideTip = () => { document.getElementById('tip').hidden = true; };

  function renderScatter() {
    const note = document.getElementById('plot-note');
    note.textContent = `Each picture at ${data.size} px: SSIM of StretchDraw (across) against ScaleImage (up). ` +
      'Above the diagonal ScaleImage is closer, below it StretchDraw. Filled: reductions; rings: enlargements; ' +
      'diamonds: transparent sources. Point at a picture (or reach it with Tab) for its name; click it (or ' +
      'press Enter) to open its entry.';
    // A loop, not Math.min(...): a large collection would overflow the argument list.
    let low = 1;
    for (const p of pictures) low = Math.min(low, p.smooth.ssim, p.stretched.ssim);
    // From the round value below the data, never below 0 unless the data is; up to 1.
    const ticks = niceTicks(Math.min(low, 0.95), 1, 5);
    const lo = ticks.lo, hi = 1;
    const holder = document.getElementById('scatter');
    const S = chartWidth(holder, 560), L = 56, B = 44, T = 12, R = 14;
    const X = (v) => L + ((v - lo) / (hi - lo)) * (S - L - R);
    const Y = (v) => T + (1 - (v - lo) / (hi - lo)) * (S - T - B);
    const root = svg('svg', { viewBox: `0 0 ${S} ${S}`, width: S, height: S, id: 'scatter-svg',
      'aria-label': 'SSIM of StretchDraw against SSIM of ScaleImage for every picture' });
    const grid = svg('g', { class: 'grid' }), axis = svg('g', { class: 'axis' });
    for (const v of ticks.values.filter((t) => t <= hi)) {
      grid.append(svg('line', { x1: X(v), x2: X(v), y1: Y(lo), y2: Y(hi) }));
      grid.append(svg('line', { x1: X(lo), x2: X(hi), y1: Y(v), y2: Y(v) }));
      axis.append(svg('text', { x: X(v), y: Y(lo) + 16, 'text-anchor': 'middle', text: ticks.text(v) }));
      axis.append(svg('text', { x: X(lo) - 6, y: Y(v) + 4, 'text-anchor': 'end', text: ticks.text(v) }));
    }
    axis.append(svg('text', { x: (L + S - R) / 2, y: S - 8, 'text-anchor': 'middle', text: 'SSIM of StretchDraw' }));
    axis.append(svg('text', { x: 14, y: (T + S - B) / 2, 'text-anchor': 'middle',
      transform: `rotate(-90 14 ${(T + S - B) / 2})`, text: 'SSIM of ScaleImage' }));
    root.append(grid, axis);
    root.append(svg('line', { class: 'diagonal', x1: X(lo), y1: Y(lo), x2: X(hi), y2: Y(hi) }));
    root.append(svg('text', { x: X(lo) + 8, y: Y(hi) + 16, fill: 'var(--smooth)', text: 'ScaleImage closer' }));
    root.append(svg('text', { x: X(hi) - 8, y: Y(lo) - 8, 'text-anchor': 'end', fill: 'var(--stretched)',
      text: 'StretchDraw closer' }));
    const points = svg('g', {});
    for (const p of pictures) {
      const cx = X(p.stretched.ssim), cy = Y(p.smooth.ssim);
      const color = p.closer === 'smooth' ? 'var(--smooth)' : p.closer === 'stretched' ? 'var(--stretched)' : 'var(--equal)';
      const filled = p.scaling !== 'enlarged';
      const tipText = () => `${p.name} — StretchDraw ${ssimText(p.stretched.ssim)}, ScaleImage ` +
        `${ssimText(p.smooth.ssim)}; ${p.width}×${p.height}, ${scalingNote(p)}`;
      const common = {
        class: 'point', 'data-id': p.id, fill: filled ? color : 'none', stroke: color, 'stroke-width': filled ? 1 : 1.6,
        tabindex: 0, role: 'button', 'aria-label': `${p.name}: StretchDraw ${ssimText(p.stretched.ssim)}, ScaleImage ${ssimText(p.smooth.ssim)}`,
        onmousemove: (event) => showTip(tipText(), event.clientX, event.clientY),
        onmouseleave: hideTip,
        onfocus: (event) => {
          const box = event.target.getBoundingClientRect();
          showTip(tipText(), box.right, box.bottom);
        },
        onblur: hideTip,
        onclick: () => { hideTip(); openDetail(p.id); },
        onkeydown: (event) => {
          if (event.key === 'Enter' || event.key === ' ') {
            event.preventDefault();
            hideTip();
            openDetail(p.id);
          }
        },
      };
      points.append(p.transparent
        ? svg('rect', { ...common, x: cx - 4, y: cy - 4, width: 8, height: 8, transform: `rotate(45 ${cx} ${cy})` })
        : svg('circle', { ...common, cx, cy, r: 4 }));
    }
    root.append(points);
    holder.replaceChildren(root);
  }

  // --- The gallery ---------------------------------------------------------------------------

  const SORTS = [
    // The gap's size: the pictures on which the methods differ most come first.
    { key: 'gap', label: 'Gap', value: (p) => Math.abs(p.gap) },
    { key: 'name', label: 'Name', value: (p) => p.name },
    { key: 'stretched-ssim', label: 'SSIM StretchDraw', value: (p) => p.stretched.ssim },
    { key: 'smooth-ssim', label: 'SSIM ScaleImage', value: (p) => p.smooth.ssim },
    { key: 'stretched-psnr', label: 'PSNR StretchDraw', value: (p) => psnrNumber(p.stretched.psnr) },
    { key: 'smooth-psnr', label: 'PSNR ScaleImage', value: (p) => psnrNumber(p.smooth.psnr) },
    { key: 'kind', label: 'Kind', value: (p) => p.kind || '' },
    { key: 'pixels', label: 'Source', value: (p) => p.width * p.height },
    { key: 'factor', label: 'Scale', value: (p) => p.factor },
  ];
  const FILTERS = [
    ['all', 'all pictures', () => true],
    ['reduced', 'reductions', (p) => p.scaling === 'reduced'],
    ['enlarged', 'enlargements', (p) => p.scaling === 'enlarged'],
    ['transparent', 'transparent sources', (p) => p.transparent],
    ['smooth', 'where ScaleImage is closer', (p) => p.closer === 'smooth'],
    ['stretched', 'where StretchDraw is closer', (p) => p.closer === 'stretched'],
    ...['jpeg', 'png', 'gif', 'bmp'].map((k) => [k, `${k.toUpperCase()} pictures`, (p) => p.kind === k]),
  ].filter(([key, , keep]) => key === 'all' || pictures.some(keep));
  const gallery = { sort: 'gap', descending: true, filter: 'all', search: '', page: 0, zoom: 0, order: [] };

  function galleryOrder() {
    const sort = SORTS.find((c) => c.key === gallery.sort);
    const keep = FILTERS.find(([key]) => key === gallery.filter)[2];
    const words = gallery.search.toLowerCase().split(/\s+/).filter(Boolean);
    const found = (p) => words.every((w) => p.source.toLowerCase().includes(w));
    const sign = gallery.descending ? -1 : 1;
    const compare = (a, b) => {
      const va = sort.value(a), vb = sort.value(b);
      const order = typeof va === 'string' ? va.localeCompare(vb) : va === vb ? 0 : va < vb ? -1 : 1;
      return order !== 0 ? sign * order : a.id - b.id;
    };
    return pictures.filter((p) => keep(p) && found(p)).sort(compare).map((p) => p.id);
  }

  function thumbnailImage(p, m, zoom, lazy) {
    const t = p[m];
    return el('img', {
      class: 'pixels', src: t.src, alt: `${NAMES[m]} thumbnail of ${p.name}`, width: t.width * zoom,
      height: t.height * zoom, loading: lazy ? 'lazy' : null, decoding: 'async', 'data-method': m,
      style: `width:${devicePx(t.width * zoom)};height:${devicePx(t.height * zoom)}`,
    });
  }

  function entryNotes(p) {
    const notes = [];
    if (p.scaling === 'enlarged') notes.push('StretchDraw repeats pixels, ScaleImage blends them');
    if (p.transparent) {
      notes.push(`references ${p.stretched.backdrop} (StretchDraw), ${p.smooth.backdrop} (ScaleImage)`);
      if (p.smooth.seenSsim !== undefined) {
        notes.push(`as seen on the page, which the verdict goes by: SSIM ${ssimText(p.stretched.seenSsim)} (StretchDraw) ` +
          `and ${ssimText(p.smooth.seenSsim)} (ScaleImage)`);
      }
    }
    if (p.robust === false) notes.push('not robust: another reference gives another verdict');
    if (p.replacedBy) notes.push(`its thumbnail files now hold those of ${p.replacedBy}, made later in the run`);
    if (p.skipped) notes.push('thumbnails found up to date (--skip-fresh)');
    return notes;
  }

  function renderPictures(p) {
    const box = el('div', { class: 'pics' });
    if (p.replacedBy || !p.smooth.src) {
      box.append(el('span', { class: 'empty', text: 'No pictures to show.' }));
      return box;
    }
    for (const m of METHODS) {
      box.append(el('figure', { class: 'pic' }, thumbnailImage(p, m, 1, true),
        el('figcaption', {}, el('b', { class: methodClass(m), text: NAMES[m] }))));
    }
    const zoom = gallery.zoom;
    if (!zoom) return box;
    for (const m of METHODS) {
      const t = p[m];
      const side = 160;
      const img = thumbnailImage(p, m, zoom, true);
      // The middle of the thumbnail, on whole device pixels so that every pixel keeps its edges.
      img.style.left = `${snapToDevice((side - (t.width * zoom) / window.devicePixelRatio) / 2)}px`;
      img.style.top = `${snapToDevice((side - (t.height * zoom) / window.devicePixelRatio) / 2)}px`;
      box.append(el('figure', { class: 'pic' },
        el('div', { class: 'mag', style: `width:${side}px;height:${side}px` }, img),
        el('figcaption', {}, el('b', { class: methodClass(m), text: NAMES[m] }), ` ×${zoom}, the middle`)));
    }
    return box;
  }

  // One entry: its name, both thumbnails at 1:1, the figures, and what the gallery is sorted by
  // marked in them.
  function renderEntry(p) {
    const sorted = (key) => (gallery.sort === key ? 'sorted' : null);
    const who = p.closer === 'equal' ? 'equal' : NAMES[p.closer];
    const figures = el('table', { class: 'figures card-figures' },
      el('thead', {}, el('tr', {}, el('th', {}), el('th', { text: 'Size' }), el('th', { text: 'SSIM' }),
        el('th', { text: 'PSNR' }))),
      el('tbody', {}, METHODS.map((m) => el('tr', {},
        el('th', { scope: 'row', class: methodClass(m), text: NAMES[m] }),
        el('td', { text: `${p[m].width}×${p[m].height}` }),
        el('td', { class: sorted(`${m}-ssim`), 'data-column': `${m}-ssim`, text: ssimText(p[m].ssim) }),
        el('td', { class: sorted(`${m}-psnr`), 'data-column': `${m}-psnr`, text: psnrText(p[m].psnr) })))));
    const facts = el('div', { class: 'facts' },
      el('span', { class: sorted('gap'), 'data-column': 'gap' },
        'Gap ', el('b', { class: p.closer === 'smooth' ? 'gap-s' : p.closer === 'stretched' ? 'gap-t' : '',
          text: Math.abs(p.gap).toFixed(4) }), ` ${who}`),
      ' · ', el('span', { class: sorted('kind'), 'data-column': 'kind', text: (p.kind || '').toUpperCase() }),
      ' ', el('span', { class: sorted('pixels'), 'data-column': 'pixels', text: `${p.width}×${p.height}` }),
      ', ', el('span', { class: sorted('factor'), 'data-column': 'factor', text: scalingNote(p) }));
    const notes = entryNotes(p);
    return el('li', { class: 'entry', 'data-id': p.id },
      el('div', { class: 'entry-title' },
        el('button', { type: 'button', class: `open-detail${gallery.sort === 'name' ? ' sorted' : ''}`, title: p.source,
          text: p.name, onclick: () => openDetail(p.id) }),
        p.scaling === 'enlarged' ? el('span', { class: 'badge enlarged', text: 'enlarged' }) : null,
        p.transparent ? el('span', { class: 'badge', text: '◐ transparent' }) : null),
      renderPictures(p), figures, facts,
      notes.length ? el('div', { class: 'notes', title: notes.join(' · '), text: notes.join(' · ') }) : null);
  }

  function renderGallery() {
    gallery.order = galleryOrder();
    const pages = Math.max(1, Math.ceil(gallery.order.length / PAGE_SIZE));
    gallery.page = Math.min(gallery.page, pages - 1);
    const head = document.getElementById('gallery-head');
    head.replaceChildren(el('span', { class: 'sort-label', text: 'Sort by' }), ...SORTS.map((c) => el('button', {
      type: 'button', 'data-sort': c.key, 'aria-pressed': String(c.key === gallery.sort),
      'data-direction': c.key === gallery.sort ? (gallery.descending ? 'descending' : 'ascending') : null,
      title: 'Sort by this (again: the other way round)', text: c.label,
      onclick: () => sortBy(c.key),
    })));
    const body = document.getElementById('gallery-body');
    body.replaceChildren();
    if (!gallery.order.length) {
      body.append(el('li', { class: 'empty', text: gallery.search ? 'No picture by that name.' : 'No picture to show.' }));
    }
    for (const id of gallery.order.slice(gallery.page * PAGE_SIZE, (gallery.page + 1) * PAGE_SIZE)) {
      body.append(renderEntry(pictures[id]));
    }
    for (const id of ['pager-top', 'pager-bottom']) {
      const pager = document.getElementById(id);
      pager.replaceChildren(
        el('button', { type: 'button', text: '‹ Previous', disabled: gallery.page === 0,
          onclick: () => { gallery.page -= 1; renderGallery(); } }),
        el('span', { text: `page ${gallery.page + 1} of ${pages} (${plural(gallery.order.length, 'picture', 'pictures')})` }),
        el('button', { type: 'button', text: 'Next ›', disabled: gallery.page >= pages - 1,
          onclick: () => { gallery.page += 1; renderGallery(); } }));
    }
  }

  function sortBy(key) {
    if (gallery.sort === key) {
      gallery.descending = !gallery.descending;
    } else {
      gallery.sort = key;
      gallery.descending = key !== 'name' && key !== 'kind';
    }
    gallery.page = 0;
    renderGallery();
  }

  function setUpGalleryControls() {
    const filter = document.getElementById('filter');
    for (const [key, label] of FILTERS) filter.append(el('option', { value: key, text: label }));
    filter.addEventListener('change', () => { gallery.filter = filter.value; gallery.page = 0; renderGallery(); });
    const zoom = document.getElementById('zoom');
    for (const n of [0, 2, 3, 4, 6, 8]) {
      zoom.append(el('option', { value: n, text: n ? `×${n}` : 'off', selected: n === gallery.zoom }));
    }
    zoom.addEventListener('change', () => { gallery.zoom = Number(zoom.value); renderGallery(); });
    const search = document.getElementById('search');
    search.addEventListener('input', () => { gallery.search = search.value; gallery.page = 0; renderGallery(); });
  }

  // --- The detail view -----------------------------------------------------------------------

  const detail = { id: null, mode: 'side', zoom: 4, scrollLeft: 0, scrollTop: 0, swipe: 50, onion: 50, showing: 'stretched' };
  const dialog = document.getElementById('detail');

  // An entry's address: "#picture=" and its source, so that a page opened with it opens the
  // entry, and the address can be sent on.
  const ADDRESS = '#picture=';
  const addressOf = (p) => ADDRESS + encodeURIComponent(p.source);
  function pictureAt(hash) {
    if (!hash.startsWith(ADDRESS)) return null;
    let source;
    try {
      source = decodeURIComponent(hash.slice(ADDRESS.length));
    } catch {
      return null;
    }
    return pictures.find((p) => p.source === source) || null;
  }

  function openDetail(id) {
    detail.id = id;
    const p = pictures[id];
    // Small thumbnails start magnified so that their pixels can be seen, within the screen.
    const longer = Math.max(p.smooth.width, p.smooth.height, p.stretched.width, p.stretched.height);
    const room = Math.min(480, window.innerWidth - 60);
    detail.zoom = Math.max(1, Math.min(8, Math.floor(room / Math.max(1, longer))));
    detail.scrollLeft = detail.scrollTop = 0;
    renderDetail();
    if (!dialog.open) dialog.showModal();
    if (location.hash !== addressOf(p)) history.replaceState(null, '', addressOf(p));
  }

  // The reference each method is held against: both the same one but for a transparent source.
  const referenceOf = (p, m) => (m === 'stretched' && p.stretchedReference ? p.stretchedReference : p.reference);

  function referenceImage(p, m, zoom) {
    const t = p[m];
    return el('img', {
      class: 'pixels', src: referenceOf(p, m), alt: `reference of the ${NAMES[m]} thumbnail of ${p.name}`,
      width: t.width * zoom, height: t.height * zoom, 'data-reference': m,
      style: `width:${devicePx(t.width * zoom)};height:${devicePx(t.height * zoom)}`,
    });
  }

  function referenceMissingNote() {
    return el('p', { class: 'note', id: 'reference-missing', text: 'This picture\'s reference is not in the page: ' +
      `without --embed the page carries those of the ${plural(data.references.carried, 'picture', 'pictures')} with ` +
      'the largest gap, to stay light. A report made with --embed carries every one.' });
  }

  // The panes of side by side and of the difference view scroll together.
  function syncScroll(viewports) {
    viewports.forEach((v) => v.addEventListener('scroll', () => {
      detail.scrollLeft = v.scrollLeft;
      detail.scrollTop = v.scrollTop;
      for (const other of viewports) {
        if (other === v) continue;
        if (other.scrollLeft !== v.scrollLeft) other.scrollLeft = v.scrollLeft;
        if (other.scrollTop !== v.scrollTop) other.scrollTop = v.scrollTop;
      }
    }));
    restoreScroll(viewports);
  }

  function heatLegend() {
    // The colours climb with the square root of the difference, as in the window's legend.
    const colors = data.heatColors;
    const stops = [];
    for (let i = 0; i <= 16; ++i) stops.push(`${colors[Math.round(255 * (i / 16) ** 2)]} ${(i / 16) * 100}%`);
    const marks = [0, 4, 16, 64, 128, 255].map((d) => el('span', {
      style: `left:${Math.sqrt(d / 255) * 100}%`, text: d,
    }));
    return el('div', { class: 'heat-legend', id: 'heat-legend' },
      el('div', { class: 'heat-bar', style: `background:linear-gradient(to right, ${stops.join(', ')})` }),
      el('div', { class: 'heat-marks' }, marks),
      el('div', { class: 'note', text: 'The largest of the R, G and B differences of each pixel from the reference, ' +
        'coloured as in the comparison window\'s difference pane: black where they agree.' }));
  }

  function renderDetail() {
    const p = pictures[detail.id];
    document.getElementById('detail-title').replaceChildren(p.name);
    const facts = document.getElementById('detail-facts');
    facts.replaceChildren(
      el('span', { class: 'path' }, breakablePath(p.source)), el('br'),
      `${(p.kind || '').toUpperCase()} ${p.width}×${p.height}, ${scalingNote(p)} to ${data.size} px. `,
      ...METHODS.map((m) => el('span', { class: methodClass(m) },
        el('b', { text: NAMES[m] }), ` ${p[m].width}×${p[m].height}: SSIM ${ssimText(p[m].ssim)}, ` +
        `PSNR ${psnrText(p[m].psnr)} dB${p[m].backdrop ? `, reference ${p[m].backdrop}` : ''}` +
        `${p[m].seenSsim !== undefined ? `; as seen: SSIM ${ssimText(p[m].seenSsim)}, PSNR ${psnrText(p[m].seenPsnr)} dB` : ''}. `)),
      p.replacedBy ? `Its thumbnail files now hold those of ${p.replacedBy}.` : '');
    // With --sizes: this picture's figures at every size.
    const sizes = document.getElementById('detail-sizes');
    sizes.replaceChildren();
    if (p.sizes) {
      sizes.append(el('thead', {}, el('tr', {}, el('th', { text: 'Size' }),
        ...METHODS.map((m) => el('th', { class: methodClass(m), text: `SSIM ${NAMES[m]}` })),
        ...METHODS.map((m) => el('th', { class: methodClass(m), text: `PSNR ${NAMES[m]}` })),
        el('th', { text: 'Scale' }))));
      sizes.append(el('tbody', {}, p.sizes.filter(Boolean).map((at) => el('tr', {},
        el('td', { text: `${at.size} px${at.size === data.size ? ' (written)' : ''}` }),
        ...(at.error
          ? [el('td', { colspan: 5, class: 'wrap', text: at.error })]
          : [...METHODS.map((m) => el('td', { text: ssimText(at[m].ssim) })),
            ...METHODS.map((m) => el('td', { text: psnrText(at[m].psnr) })),
            el('td', { text: scalingNote(at) })])))));
    }
    for (const tab of dialog.querySelectorAll('[data-mode]')) {
      tab.setAttribute('aria-selected', String(tab.dataset.mode === detail.mode));
    }
    const zoom = document.getElementById('detail-zoom');
    zoom.replaceChildren(...[1, 2, 3, 4, 6, 8, 12, 16].map((n) =>
      el('option', { value: n, text: n === 1 ? '1:1' : `×${n}`, selected: n === detail.zoom })));
    const hint = document.getElementById('detail-hint');
    const view = document.getElementById('detail-view');
    view.replaceChildren();
    view.className = `mode-${detail.mode}`;
    if (p.replacedBy || !p.smooth.src) {
      hint.textContent = '';
      view.append(el('p', { class: 'empty', text: 'No pictures to show.' }));
      return;
    }
    if (detail.mode === 'side') {
      hint.textContent = 'All panes always show the same region.';
      const panes = METHODS.map((m) => el('div', { class: 'pane' },
        el('div', { class: `viewport-label ${methodClass(m)}`, text: `${NAMES[m]} ${p[m].width}×${p[m].height}` }),
        el('div', { class: 'viewport', 'data-method': m }, thumbnailImage(p, m, detail.zoom, false))));
      if (p.reference) {
        // A transparent source has one reference a method, flattened as that method flattens it.
        const references = p.stretchedReference ? METHODS : ['smooth'];
        for (const m of references) {
          const label = p.stretchedReference ? `Reference for ${NAMES[m]}` : 'Reference';
          panes.push(el('div', { class: 'pane' },
            el('div', { class: 'viewport-label' }, el('span', { text: label }),
              ` ${p[m].width}×${p[m].height}`, el('span', { class: 'muted', text: ', not a file' })),
            el('div', { class: 'viewport', 'data-reference': m }, referenceImage(p, m, detail.zoom))));
        }
      }
      view.append(...panes);
      if (!p.reference) view.append(referenceMissingNote());
      syncScroll(panes.map((pane) => pane.querySelector('.viewport')));
      return;
    }
    if (detail.mode === 'difference') {
      if (!p.reference) {
        hint.textContent = '';
        view.append(referenceMissingNote());
        return;
      }
      hint.textContent = 'Each method against its reference; all panes show the same region.';
      const panes = METHODS.map((m) => {
        // The reference under the thumbnail, which takes their difference; the filter colours
        // its largest channel.
        const over = thumbnailImage(p, m, detail.zoom, false);
        over.classList.add('difference-top');
        const stack = el('div', { class: 'stack heat', 'data-difference': m,
          style: `width:${devicePx(p[m].width * detail.zoom)};height:${devicePx(p[m].height * detail.zoom)}` },
        referenceImage(p, m, detail.zoom), over);
        return el('div', { class: 'pane' },
          el('div', { class: `viewport-label ${methodClass(m)}`, text: `${NAMES[m]} against its reference` }),
          el('div', { class: 'viewport' }, stack));
      });
      view.append(...panes, el('div', { class: 'legend-row' }, heatLegend()));
      syncScroll(panes.map((pane) => pane.querySelector('.viewport')));
      return;
    }
    const width = Math.max(p.smooth.width, p.stretched.width) * detail.zoom;
    const height = Math.max(p.smooth.height, p.stretched.height) * detail.zoom;
    const stack = el('div', { class: 'stack', style: `width:${devicePx(width)};height:${devicePx(height)}` });
    const under = thumbnailImage(p, 'stretched', detail.zoom, false);
    const over = thumbnailImage(p, 'smooth', detail.zoom, false);
    stack.append(under, over);
    const viewport = el('div', { class: 'viewport', id: 'detail-viewport' }, stack);
    viewport.addEventListener('scroll', () => {
      detail.scrollLeft = viewport.scrollLeft;
      detail.scrollTop = viewport.scrollTop;
    });
    if (detail.mode === 'swipe') {
      hint.textContent = 'StretchDraw on the left of the line, ScaleImage on the right; drag on the picture or the slider.';
      const line = el('div', { class: 'swipe-line' });
      stack.append(line);
      const place = () => {
        const x = (width * detail.swipe) / 100;
        over.style.clipPath = `inset(0 0 0 ${devicePx(x)})`;
        line.style.left = devicePx(x);
      };
      const slider = el('input', { type: 'range', min: 0, max: 100, value: detail.swipe, 'aria-label': 'Swipe position',
        style: `width:${devicePx(width)};max-width:100%`,
        oninput: () => { detail.swipe = Number(slider.value); place(); } });
      const drag = (event) => {
        if (!(event.buttons & 1)) return;
        const box = stack.getBoundingClientRect();
        detail.swipe = Math.max(0, Math.min(100, ((event.clientX - box.left) / box.width) * 100));
        slider.value = detail.swipe;
        place();
      };
      stack.addEventListener('pointerdown', (e) => { e.preventDefault(); drag(e); });
      stack.addEventListener('pointermove', drag);
      place();
      view.append(el('div', { class: 'pane' },
        el('div', { class: 'viewport-label' }, el('span', { class: 't', text: 'StretchDraw' }), ' | ',
          el('span', { class: 's', text: 'ScaleImage' })), viewport, slider));
    } else if (detail.mode === 'onion') {
      hint.textContent = 'ScaleImage laid over StretchDraw: the slider sets how much of ScaleImage shows.';
      const place = () => { over.style.opacity = String(detail.onion / 100); };
      const slider = el('input', { type: 'range', min: 0, max: 100, value: detail.onion, id: 'onion-slider',
        'aria-label': 'Opacity of ScaleImage over StretchDraw', style: `width:${devicePx(width)};max-width:100%`,
        oninput: () => { detail.onion = Number(slider.value); place(); } });
      place();
      view.append(el('div', { class: 'pane' },
        el('div', { class: 'viewport-label onion-label' }, el('span', { class: 't', text: 'StretchDraw' }),
          slider, el('span', { class: 's', text: 'ScaleImage' })), viewport));
    } else {
      hint.textContent = 'Hold Space, or hold the mouse button on the picture, to see ScaleImage in the same place.';
      const label = el('div', { class: 'blink-label', id: 'blink-label', 'aria-live': 'polite' });
      const show = (m) => {
        detail.showing = m;
        over.style.visibility = m === 'smooth' ? 'visible' : 'hidden';
        label.textContent = NAMES[m];
        label.className = `blink-label ${methodClass(m)}`;
      };
      stack.addEventListener('pointerdown', (e) => { e.preventDefault(); show('smooth'); });
      for (const type of ['pointerup', 'pointerleave', 'pointercancel']) stack.addEventListener(type, () => show('stretched'));
      show('stretched');
      view.append(el('div', { class: 'pane' }, label, viewport));
    }
    restoreScroll([viewport]);
  }

  function restoreScroll(viewports) {
    requestAnimationFrame(() => {
      for (const v of viewports) {
        v.scrollLeft = detail.scrollLeft;
        v.scrollTop = detail.scrollTop;
      }
    });
  }

  function stepDetail(step) {
    // A picture the search or the filter leaves out (opened from the plot or by its address)
    // steps through every picture in the gallery's sort.
    let order = gallery.order;
    if (!order.includes(detail.id)) {
      const saved = { search: gallery.search, filter: gallery.filter };
      Object.assign(gallery, { search: '', filter: 'all' });
      order = galleryOrder();
      Object.assign(gallery, saved);
    }
    const at = order.indexOf(detail.id);
    if (at < 0 || !order.length) return;
    openDetail(order[(at + step + order.length) % order.length]);
  }

  function setUpDetail() {
    // The colours of the difference view: each pixel's largest channel, through the window's
    // colour scale. Drawn by the browser, so that thumbnails from files need no reading back.
    const heat = document.getElementById('heat-filter');
    const table = (c) => data.heatColors.map((hex) => (parseInt(hex.slice(1 + 2 * c, 3 + 2 * c), 16) / 255).toFixed(4)).join(' ');
    const broadcast = (c) => [0, 1, 2].map(() => [0, 1, 2].map((i) => (i === c ? 1 : 0)).concat([0, 0]).join(' ')).join(' ') + ' 0 0 0 1 0';
    heat.replaceChildren(
      svg('feColorMatrix', { in: 'SourceGraphic', type: 'matrix', values: broadcast(0), result: 'r' }),
      svg('feColorMatrix', { in: 'SourceGraphic', type: 'matrix', values: broadcast(1), result: 'g' }),
      svg('feColorMatrix', { in: 'SourceGraphic', type: 'matrix', values: broadcast(2), result: 'b' }),
      svg('feBlend', { in: 'r', in2: 'g', mode: 'lighten', result: 'rg' }),
      svg('feBlend', { in: 'rg', in2: 'b', mode: 'lighten', result: 'largest' }),
      svg('feComponentTransfer', { in: 'largest' },
        svg('feFuncR', { type: 'table', tableValues: table(0) }),
        svg('feFuncG', { type: 'table', tableValues: table(1) }),
        svg('feFuncB', { type: 'table', tableValues: table(2) })));
    for (const tab of dialog.querySelectorAll('[data-mode]')) {
      tab.addEventListener('click', () => { detail.mode = tab.dataset.mode; renderDetail(); });
    }
    document.getElementById('detail-zoom').addEventListener('change', (e) => {
      // The same region stays in view: its top-left corner keeps its picture pixel.
      const next = Number(e.target.value);
      detail.scrollLeft = (detail.scrollLeft * next) / detail.zoom;
      detail.scrollTop = (detail.scrollTop * next) / detail.zoom;
      detail.zoom = next;
      renderDetail();
    });
    document.getElementById('detail-close').addEventListener('click', () => dialog.close());
    document.getElementById('detail-prev').addEventListener('click', () => stepDetail(-1));
    document.getElementById('detail-next').addEventListener('click', () => stepDetail(1));
    // Closing (Esc too) takes the entry's address away again.
    dialog.addEventListener('close', () => {
      if (location.hash.startsWith(ADDRESS)) history.replaceState(null, '', location.pathname + location.search);
    });
    // Space held shows ScaleImage in blink; it never presses the focused button meanwhile.
    const blinkKey = (event, down) => {
      if (detail.mode !== 'blink' || event.key !== ' ' || event.target instanceof HTMLSelectElement) return;
      event.preventDefault();
      const over = dialog.querySelector('#detail-viewport img[data-method="smooth"]');
      const label = document.getElementById('blink-label');
      if (!over || !label) return;
      const m = down ? 'smooth' : 'stretched';
      detail.showing = m;
      over.style.visibility = down ? 'visible' : 'hidden';
      label.textContent = NAMES[m];
      label.className = `blink-label ${methodClass(m)}`;
    };
    dialog.addEventListener('keydown', (e) => {
      // ← and → go through the gallery's order, but not while a slider or a list takes them.
      const takesArrows = e.target instanceof HTMLSelectElement ||
        (e.target instanceof HTMLInputElement && e.target.type === 'range');
      if ((e.key === 'ArrowLeft' || e.key === 'ArrowRight') && !takesArrows && !e.altKey && !e.ctrlKey && !e.metaKey) {
        e.preventDefault();
        stepDetail(e.key === 'ArrowLeft' ? -1 : 1);
        return;
      }
      blinkKey(e, true);
    });
    dialog.addEventListener('keyup', (e) => blinkKey(e, false));
    // An address typed or followed opens its entry.
    const follow = () => {
      const p = pictureAt(location.hash);
      if (p) openDetail(p.id);
    };
    window.addEventListener('hashchange', follow);
    follow();
  }

  // --- Failures and files left out -------------------------------------------------------------

  function renderFailures() {
    const box = document.getElementById('failure-list');
    if (!data.failures.length) {
      box.append(el('p', { class: 'empty', text: 'No file failed.' }));
      return;
    }
    box.append(el('table', { class: 'figures failures' },
      el('thead', {}, el('tr', {}, el('th', { text: 'File' }), el('th', { text: 'Message' }))),
      el('tbody', {}, data.failures.map((f) => el('tr', {},
        el('td', { class: 'failure-source wrap', text: f.source }), el('td', { class: 'wrap', text: f.message }))))));
  }

  function renderLeftOut() {
    const box = document.getElementById('left-out-list');
    if (data.leftOut === null) {
      box.append(el('p', { class: 'empty', text: 'This run did not list them.' }));
      return;
    }
    if (!data.leftOut.length) {
      box.append(el('p', { class: 'empty', text: 'No file of the folders was left out.' }));
      return;
    }
    box.append(el('p', { class: 'note', text: 'Files in the folders given whose extension names no picture kind ' +
      'the tool reads (.jpg, .png, .gif, .bmp): no thumbnails were made of them.' }));
    box.append(el('ul', {}, data.leftOut.map((path) => el('li', { class: 'left-out-path wrap', text: path }))));
  }

  // --- Start ---------------------------------------------------------------------------------

  document.documentElement.style.setProperty('--thumb', `${Math.max(50, data.size)}px`);
  renderHeader();
  renderHeadline();
  renderVerdict();
  renderSizeChart();
  for (const tab of document.querySelectorAll('#size-chart-box [data-figure]')) {
    tab.addEventListener('click', () => {
      chartFigure = tab.dataset.figure;
      for (const t of document.querySelectorAll('#size-chart-box [data-figure]')) {
        t.setAttribute('aria-selected', String(t === tab));
      }
      renderSizeChart();
    });
  }
  renderScatter();
  setUpGalleryControls();
  renderGallery();
  renderFailures();
  renderLeftOut();
  setUpDetail();
  // A change of screen scale (another screen, the browser's zoom) keeps pixels whole; a change
  // of width draws the charts again at one unit to the pixel.
  let ratio = window.devicePixelRatio;
  let width = window.innerWidth;
  let redraw = 0;
  window.addEventListener('resize', () => {
    if (window.devicePixelRatio !== ratio) {
      ratio = window.devicePixelRatio;
      renderGallery();
      if (dialog.open) renderDetail();
    }
    if (window.innerWidth !== width) {
      width = window.innerWidth;
      cancelAnimationFrame(redraw);
      redraw = requestAnimationFrame(() => { renderSizeChart(); renderScatter(); });
    }
  });
})();
