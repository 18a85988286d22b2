// The report page's script: it renders the run's data from the JSON block and works out no
// figure of its own. Every number shown comes from velmora-thumbs as it is in the data.
'use strict';
(() => {
  const data = JSON.parse(document.getElementById('report-data').textContent);
  const NAMES = { smooth: 'ScaleImage', stretched: 'StretchDraw' };
  // Left to right as the comparison window shows them.
  const METHODS = ['stretched', 'smooth'];
  const GROUPS = {
    all: 'All pictures', reduced: 'Reductions', enlarged: 'Enlargements', kept: 'Kept at their size',
    jpeg: 'JPEG', png: 'PNG', gif: 'GIF', bmp: 'BMP', transparent: 'Transparent sources ◐', opaque: 'Opaque sources',
  };
  const PAGE_SIZE = 50;
  const pictures = data.pictures;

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
    if (entry.scaling === 'enlarged') return `enlarged ×${entry.factor}`;
    if (entry.scaling === 'kept') return 'kept at its size';
    return `reduced ×${entry.factor}`;
  }

  // --- Header ------------------------------------------------------------------------------

  function renderHeader() {
    const c = data.counts;
    const sizes = data.sizes.length > 1
      ? `thumbnails written at ${data.size} px; figures also at ${data.sizes.slice(1).join(', ')} px`
      : `thumbnails at ${data.size} px`;
    const summary = document.getElementById('summary');
    summary.append(
      el('b', { text: plural(c.measured, 'picture', 'pictures') }), `, ${sizes}`,
      c.failed ? el('span', {}, ' · ', el('a', { href: '#failures', text: `${c.failed} failed` })) : ' · none failed',
      c.leftOut ? el('span', {}, ' · ', el('a', { href: '#left-out', text: `${c.leftOut} left out` })) : '',
    );
    const command = [data.tool.split(' ')[0], ...data.arguments].join(' ');
    summary.after(el('p', { class: 'note' }, 'Made by ', el('code', { text: command }), ` (${data.tool}).`));
    for (const warning of data.warnings) summary.after(el('p', { class: 'note' }, `velmora-thumbs: ${warning}`));
    const nav = document.getElementById('contents');
    for (const [href, text] of [['#verdict', 'Verdict'], ['#plot', 'Every picture'], ['#gallery', 'Gallery'],
      ['#failures', 'Failures'], ['#left-out', 'Files left out']]) {
      nav.append(el('a', { href, text }));
    }
  }

  // --- The verdict ------------------------------------------------------------------------

  let verdictSize = data.size;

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
    const line = document.getElementById('verdict-line');
    line.replaceChildren();
    const all = verdict && verdict.groups.find((g) => g.key === 'all');
    if (!all) {
      line.append(el('span', { class: 'empty', text: 'No picture has figures.' }));
      return;
    }
    // The words are the tool's own: the same sentence ends a --metrics run on a terminal.
    line.append(`At ${verdict.size} px: ${verdict.headline}`);
    document.getElementById('verdict-robust').textContent =
      `${data.robustMeaning} Closer means by more than ${data.margin} SSIM; within it the two are equal.`;

    const head = el('thead', {},
      el('tr', {}, el('th', { rowspan: 2, text: 'Pictures' }), el('th', { rowspan: 2, text: 'Count' }),
        el('th', { colspan: 2, text: 'SSIM' }), el('th', { colspan: 2, text: 'PSNR (dB)' }),
        el('th', { colspan: 3, text: 'Closer on' })),
      el('tr', {}, ...METHODS.map((m) => el('th', { class: m === 'smooth' ? 's' : 't', text: NAMES[m] })),
        ...METHODS.map((m) => el('th', { class: m === 'smooth' ? 's' : 't', text: NAMES[m] })),
        ...METHODS.map((m) => el('th', { class: m === 'smooth' ? 's' : 't', text: NAMES[m] })),
        el('th', { text: 'Equal' })));
    const body = el('tbody');
    for (const g of verdict.groups) {
      const spread = (m, figure, text) => {
        const s = g[m][figure];
        const cell = (stat) => el('span', {
          'data-group': g.key, 'data-method': m, 'data-figure': figure, 'data-stat': stat, text: text(s[stat]),
        });
        return el('td', {}, cell('median'), el('br'), el('span', { class: 'q' }, '(', cell('q1'), '–', cell('q3'), ')'));
      };
      const count = (m) => el('td', {},
        el('span', { 'data-group': g.key, 'data-method': m, 'data-figure': 'closer', text: g[m].closer }), el('br'),
        el('span', { class: 'q' }, '(',
          el('span', { 'data-group': g.key, 'data-method': m, 'data-figure': 'robust', text: g[m].robust }),
          ' robust)'));
      body.append(el('tr', { 'data-group': g.key },
        el('th', { scope: 'row', text: GROUPS[g.key] || g.key }),
        el('td', { 'data-group': g.key, 'data-figure': 'count', text: g.count }),
        ...METHODS.map((m) => spread(m, 'ssim', ssimText)),
        ...METHODS.map((m) => spread(m, 'psnr', psnrText)),
        ...METHODS.map(count),
        el('td', {}, el('span', { 'data-group': g.key, 'data-figure': 'equal', text: g.equal }))));
    }
    table.append(head, body);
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
    const W = 640, H = 300, L = 56, R = 16, T = 14, B = 40;
    const sizes = data.verdicts.map((v) => v.size);
    const x0 = Math.min(...sizes), x1 = Math.max(...sizes);
    let y0 = values.length ? Math.min(...values) : 0, y1 = values.length ? Math.max(...values) : 1;
    if (chartFigure === 'ssim') y1 = Math.max(y1, Math.min(1, y1 + 0.01));
    if (y1 - y0 < 1e-6) { y0 -= 0.5; y1 += 0.5; }
    const pad = (y1 - y0) * 0.06;
    y0 -= pad; y1 += pad;
    // SSIM ends at 1: no room above it.
    if (chartFigure === 'ssim') y1 = Math.min(y1, 1);
    const X = (s) => L + (x1 === x0 ? (W - L - R) / 2 : ((s - x0) / (x1 - x0)) * (W - L - R));
    // An infinite PSNR (identical pictures) sits on the top edge.
    const Y = (v) => (Number.isFinite(v) ? T + (1 - (v - y0) / (y1 - y0)) * (H - T - B) : T);
    const root = svg('svg', { viewBox: `0 0 ${W} ${H}`, width: W, height: H, role: 'img',
      'aria-label': `Median ${chartFigure.toUpperCase()} of each method against the thumbnail size` });
    const grid = svg('g', { class: 'grid' });
    const axis = svg('g', { class: 'axis' });
    for (let i = 0; i <= 4; ++i) {
      const v = y0 + ((y1 - y0) * i) / 4;
      grid.append(svg('line', { x1: L, x2: W - R, y1: Y(v), y2: Y(v) }));
      axis.append(svg('text', { x: L - 6, y: Y(v) + 4, 'text-anchor': 'end',
        text: chartFigure === 'ssim' ? v.toFixed(3) : v.toFixed(1) }));
    }
    for (const s of sizes) {
      axis.append(svg('text', { x: X(s), y: H - B + 16, 'text-anchor': 'middle', text: s }));
    }
    axis.append(svg('text', { x: (L + W - R) / 2, y: H - 6, 'text-anchor': 'middle', text: 'size (px)' }));
    root.append(grid, axis);
    for (const { m, points } of series) {
      const color = `var(--${m})`;
      if (points.length > 1) {
        const band = points.map((p) => `${X(p.size)},${Y(p.q3)}`).concat(
          points.slice().reverse().map((p) => `${X(p.size)},${Y(p.q1)}`));
        root.append(svg('polygon', { points: band.join(' '), fill: color, 'fill-opacity': 0.12 }));
        root.append(svg('polyline', { points: points.map((p) => `${X(p.size)},${Y(p.median)}`).join(' '),
          fill: 'none', stroke: color, 'stroke-width': 2 }));
      }
      for (const p of points) {
        const v = data.verdicts.find((vv) => vv.size === p.size).groups.find((g) => g.key === 'all')[m][chartFigure];
        const text = chartFigure === 'ssim' ? ssimText : psnrText;
        root.append(svg('circle', {
          cx: X(p.size), cy: Y(p.median), r: p.size === verdictSize ? 6 : 4, fill: color, class: 'point',
          onclick: () => { verdictSize = p.size; renderVerdict(); renderSizeChart(); },
        }, svg('title', { text: `${NAMES[m]} at ${p.size} px: median ${text(v.median)} (${text(v.q1)}–${text(v.q3)})` })));
      }
    }
    const legend = svg('g', {});
    METHODS.forEach((m, i) => {
      legend.append(svg('rect', { x: L + 10 + i * 130, y: T + 2, width: 12, height: 12, fill: `var(--${m})` }));
      legend.append(svg('text', { x: L + 28 + i * 130, y: T + 12, text: NAMES[m] }));
    });
    root.append(legend);
    document.getElementById('size-chart').replaceChildren(root);
  }

  // --- The plot of every picture -------------------------------------------------------------

  function renderScatter() {
    const note = document.getElementById('plot-note');
    note.textContent = `Each picture at ${data.size} px: SSIM of StretchDraw (across) against ScaleImage (up). ` +
      'Above the diagonal ScaleImage is closer, below it StretchDraw. Filled: reductions; rings: enlargements; ' +
      'diamonds: transparent sources. Point at a picture for its name; click it to open its entry.';
    // A loop, not Math.min(...): a large collection would overflow the argument list.
    let low = 1;
    for (const p of pictures) low = Math.min(low, p.smooth.ssim, p.stretched.ssim);
    const lo = Math.min(0.9, Math.floor(low * 20) / 20), hi = 1;
    const S = 520, L = 56, B = 44, T = 12, R = 12;
    const X = (v) => L + ((v - lo) / (hi - lo)) * (S - L - R);
    const Y = (v) => T + (1 - (v - lo) / (hi - lo)) * (S - T - B);
    const root = svg('svg', { viewBox: `0 0 ${S} ${S}`, width: S, height: S, role: 'img', id: 'scatter-svg',
      'aria-label': 'SSIM of StretchDraw against SSIM of ScaleImage for every picture' });
    const grid = svg('g', { class: 'grid' }), axis = svg('g', { class: 'axis' });
    const steps = 5;
    for (let i = 0; i <= steps; ++i) {
      const v = lo + ((hi - lo) * i) / steps;
      grid.append(svg('line', { x1: X(v), x2: X(v), y1: Y(lo), y2: Y(hi) }));
      grid.append(svg('line', { x1: X(lo), x2: X(hi), y1: Y(v), y2: Y(v) }));
      axis.append(svg('text', { x: X(v), y: Y(lo) + 16, 'text-anchor': 'middle', text: v.toFixed(2) }));
      axis.append(svg('text', { x: X(lo) - 6, y: Y(v) + 4, 'text-anchor': 'end', text: v.toFixed(2) }));
    }
    axis.append(svg('text', { x: (L + S - R) / 2, y: S - 8, 'text-anchor': 'middle', text: 'SSIM of StretchDraw' }));
    axis.append(svg('text', { x: 14, y: (T + S - B) / 2, 'text-anchor': 'middle',
      transform: `rotate(-90 14 ${(T + S - B) / 2})`, text: 'SSIM of ScaleImage' }));
    root.append(grid, axis);
    root.append(svg('line', { class: 'diagonal', x1: X(lo), y1: Y(lo), x2: X(hi), y2: Y(hi) }));
    root.append(svg('text', { x: X(lo) + 8, y: Y(hi) + 16, fill: 'var(--smooth)', text: 'ScaleImage closer' }));
    root.append(svg('text', { x: X(hi) - 8, y: Y(lo) - 8, 'text-anchor': 'end', fill: 'var(--stretched)',
      text: 'StretchDraw closer' }));
    const tip = document.getElementById('tip');
    const points = svg('g', {});
    for (const p of pictures) {
      const cx = X(p.stretched.ssim), cy = Y(p.smooth.ssim);
      const color = p.closer === 'smooth' ? 'var(--smooth)' : p.closer === 'stretched' ? 'var(--stretched)' : 'var(--equal)';
      const filled = p.scaling !== 'enlarged';
      const common = {
        class: 'point', 'data-id': p.id, fill: filled ? color : 'none', stroke: color, 'stroke-width': filled ? 1 : 1.6,
        'aria-label': p.name,
        onmousemove: (event) => {
          tip.hidden = false;
          tip.textContent = `${p.name} — StretchDraw ${ssimText(p.stretched.ssim)}, ScaleImage ` +
            `${ssimText(p.smooth.ssim)}; ${p.width}×${p.height}, ${scalingNote(p)}`;
          tip.style.left = `${event.clientX + 14}px`;
          tip.style.top = `${event.clientY + 14}px`;
        },
        onmouseleave: () => { tip.hidden = true; },
        onclick: () => { tip.hidden = true; openDetail(p.id); },
      };
      points.append(p.transparent
        ? svg('rect', { ...common, x: cx - 4, y: cy - 4, width: 8, height: 8, transform: `rotate(45 ${cx} ${cy})` })
        : svg('circle', { ...common, cx, cy, r: 4 }));
    }
    root.append(points);
    document.getElementById('scatter').replaceChildren(root);
  }

  // --- The gallery ---------------------------------------------------------------------------

  const COLUMNS = [
    { key: 'name', label: 'Picture', value: (p) => p.name, text: false },
    { key: 'kind', label: 'Kind', value: (p) => p.kind || '', text: (p) => (p.kind || '').toUpperCase() },
    { key: 'pixels', label: 'Source', value: (p) => p.width * p.height, text: (p) => `${p.width}×${p.height}` },
    { key: 'factor', label: 'Scale', value: (p) => p.factor, text: (p) => `×${p.factor}` },
    { key: 'stretched-ssim', label: 'SSIM StretchDraw', value: (p) => p.stretched.ssim, text: (p) => ssimText(p.stretched.ssim) },
    { key: 'smooth-ssim', label: 'SSIM ScaleImage', value: (p) => p.smooth.ssim, text: (p) => ssimText(p.smooth.ssim) },
    { key: 'stretched-psnr', label: 'PSNR StretchDraw', value: (p) => psnrNumber(p.stretched.psnr), text: (p) => psnrText(p.stretched.psnr) },
    { key: 'smooth-psnr', label: 'PSNR ScaleImage', value: (p) => psnrNumber(p.smooth.psnr), text: (p) => psnrText(p.smooth.psnr) },
    // The gap's size: the pictures on which the methods differ most come first.
    { key: 'gap', label: 'Gap (SSIM)', value: (p) => Math.abs(p.gap), text: false },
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
  const gallery = { sort: 'gap', descending: true, filter: 'all', page: 0, zoom: 3, order: [] };

  function galleryOrder() {
    const column = COLUMNS.find((c) => c.key === gallery.sort);
    const keep = FILTERS.find(([key]) => key === gallery.filter)[2];
    const sign = gallery.descending ? -1 : 1;
    const compare = (a, b) => {
      const va = column.value(a), vb = column.value(b);
      const order = typeof va === 'string' ? va.localeCompare(vb) : va === vb ? 0 : va < vb ? -1 : 1;
      return order !== 0 ? sign * order : a.id - b.id;
    };
    return pictures.filter(keep).sort(compare).map((p) => p.id);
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
    const notes = [scalingNote(p) + (p.scaling === 'enlarged'
      ? ' — the thumbnail is larger than the picture; StretchDraw repeats pixels, ScaleImage blends them' : '')];
    if (p.transparent) {
      notes.push(`transparent source: StretchDraw's reference ${p.stretched.backdrop}; ScaleImage's ${p.smooth.backdrop}`);
      if (p.smooth.seenSsim !== undefined) {
        notes.push(`as seen on the page, which the verdict goes by: SSIM ${ssimText(p.smooth.seenSsim)} (ScaleImage) ` +
          `and ${ssimText(p.stretched.seenSsim)} (StretchDraw)`);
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
        el('figcaption', {}, el('b', { text: NAMES[m] }), ` ${p[m].width}×${p[m].height}, 1:1`)));
    }
    const zoom = gallery.zoom;
    for (const m of METHODS) {
      const t = p[m];
      const side = 200;
      const img = thumbnailImage(p, m, zoom, true);
      // The middle of the thumbnail, on whole device pixels so that every pixel keeps its edges.
      img.style.left = `${snapToDevice((side - (t.width * zoom) / window.devicePixelRatio) / 2)}px`;
      img.style.top = `${snapToDevice((side - (t.height * zoom) / window.devicePixelRatio) / 2)}px`;
      box.append(el('figure', { class: 'pic' },
        el('div', { class: 'mag', style: `width:${side}px;height:${side}px` }, img),
        el('figcaption', {}, el('b', { text: NAMES[m] }), ` ×${zoom}, the middle`)));
    }
    return box;
  }

  function renderGallery() {
    gallery.order = galleryOrder();
    const pages = Math.max(1, Math.ceil(gallery.order.length / PAGE_SIZE));
    gallery.page = Math.min(gallery.page, pages - 1);
    const head = document.getElementById('gallery-head');
    head.replaceChildren(...COLUMNS.map((c) => el('th', {
      class: 'sortable', scope: 'col', tabindex: 0, 'data-sort': c.key, text: c.label,
      'aria-sort': c.key === gallery.sort ? (gallery.descending ? 'descending' : 'ascending') : null,
      title: 'Sort by this column (again: the other way round)',
      onclick: () => sortBy(c.key),
      onkeydown: (e) => { if (e.key === 'Enter' || e.key === ' ') { e.preventDefault(); sortBy(c.key); } },
    })));
    const body = document.getElementById('gallery-body');
    body.replaceChildren();
    if (!gallery.order.length) {
      body.append(el('tr', {}, el('td', { colspan: COLUMNS.length, class: 'empty', text: 'No picture to show.' })));
    }
    for (const id of gallery.order.slice(gallery.page * PAGE_SIZE, (gallery.page + 1) * PAGE_SIZE)) {
      const p = pictures[id];
      const cells = COLUMNS.map((c) => {
        if (c.key === 'name') {
          return el('td', { title: p.source },
            el('button', { type: 'button', class: 'open-detail', text: p.name, onclick: () => openDetail(p.id) }),
            p.scaling === 'enlarged' ? el('span', { class: 'badge enlarged', text: 'enlarged' }) : null,
            p.transparent ? el('span', { class: 'badge', text: '◐ transparent' }) : null);
        }
        if (c.key === 'gap') {
          const who = p.closer === 'equal' ? 'equal' : NAMES[p.closer];
          return el('td', { class: p.closer === 'smooth' ? 'gap-s' : p.closer === 'stretched' ? 'gap-t' : '' },
            `${Math.abs(p.gap).toFixed(4)} `, el('small', { text: who }));
        }
        return el('td', { 'data-column': c.key, text: c.text(p) });
      });
      body.append(el('tr', { class: 'entry-head', 'data-id': p.id }, ...cells));
      body.append(el('tr', { class: 'entry-pics', 'data-id': p.id },
        el('td', { colspan: COLUMNS.length }, renderPictures(p),
          el('div', { class: 'notes', text: entryNotes(p).join(' · ') }))));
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
    for (const n of [2, 3, 4, 6, 8]) zoom.append(el('option', { value: n, text: `×${n}`, selected: n === gallery.zoom }));
    zoom.addEventListener('change', () => { gallery.zoom = Number(zoom.value); renderGallery(); });
  }

  // --- The detail view -----------------------------------------------------------------------

  const detail = { id: null, mode: 'side', zoom: 4, scrollLeft: 0, scrollTop: 0, swipe: 50, showing: 'stretched' };
  const dialog = document.getElementById('detail');

  function openDetail(id) {
    detail.id = id;
    const p = pictures[id];
    // Small thumbnails start magnified so that their pixels can be seen.
    const longer = Math.max(p.smooth.width, p.smooth.height, p.stretched.width, p.stretched.height);
    detail.zoom = Math.max(1, Math.min(8, Math.floor(480 / Math.max(1, longer))));
    detail.scrollLeft = detail.scrollTop = 0;
    renderDetail();
    if (!dialog.open) dialog.showModal();
  }

  function renderDetail() {
    const p = pictures[detail.id];
    document.getElementById('detail-title').textContent = p.source;
    const facts = document.getElementById('detail-facts');
    facts.replaceChildren(
      `${(p.kind || '').toUpperCase()} ${p.width}×${p.height}, ${scalingNote(p)} to ${data.size} px. `,
      ...METHODS.map((m) => el('span', { class: m === 'smooth' ? 's' : 't' },
        el('b', { text: NAMES[m] }), ` ${p[m].width}×${p[m].height}: SSIM ${ssimText(p[m].ssim)}, ` +
        `PSNR ${psnrText(p[m].psnr)} dB${p[m].backdrop ? `, reference ${p[m].backdrop}` : ''}` +
        `${p[m].seenSsim !== undefined ? `; as seen: SSIM ${ssimText(p[m].seenSsim)}, PSNR ${psnrText(p[m].seenPsnr)} dB` : ''}. `)),
      p.replacedBy ? `Its thumbnail files now hold those of ${p.replacedBy}.` : '');
    // With --sizes: this picture's figures at every size.
    const sizes = document.getElementById('detail-sizes');
    sizes.replaceChildren();
    if (p.sizes) {
      sizes.append(el('thead', {}, el('tr', {}, el('th', { text: 'Size' }),
        ...METHODS.map((m) => el('th', { class: m === 'smooth' ? 's' : 't', text: `SSIM ${NAMES[m]}` })),
        ...METHODS.map((m) => el('th', { class: m === 'smooth' ? 's' : 't', text: `PSNR ${NAMES[m]}` })),
        el('th', { text: 'Scale' }))));
      sizes.append(el('tbody', {}, p.sizes.filter(Boolean).map((at) => el('tr', {},
        el('td', { text: `${at.size} px${at.size === data.size ? ' (written)' : ''}` }),
        ...(at.error
          ? [el('td', { colspan: 5, text: at.error })]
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
    if (p.replacedBy || !p.smooth.src) {
      view.append(el('p', { class: 'empty', text: 'No pictures to show.' }));
      return;
    }
    if (detail.mode === 'side') {
      hint.textContent = 'Both panes always show the same region.';
      const panes = METHODS.map((m) => el('div', { class: 'pane' },
        el('div', { class: `viewport-label ${m === 'smooth' ? 's' : 't'}`, text: NAMES[m] }),
        el('div', { class: 'viewport', 'data-method': m }, thumbnailImage(p, m, detail.zoom, false))));
      view.append(...panes);
      const viewports = panes.map((pane) => pane.querySelector('.viewport'));
      viewports.forEach((v, i) => v.addEventListener('scroll', () => {
        const other = viewports[1 - i];
        detail.scrollLeft = v.scrollLeft;
        detail.scrollTop = v.scrollTop;
        if (other.scrollLeft !== v.scrollLeft) other.scrollLeft = v.scrollLeft;
        if (other.scrollTop !== v.scrollTop) other.scrollTop = v.scrollTop;
      }));
      restoreScroll(viewports);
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
    } else {
      hint.textContent = 'Hold Space, or hold the mouse button on the picture, to see ScaleImage in the same place.';
      const label = el('div', { class: 'blink-label', id: 'blink-label', 'aria-live': 'polite' });
      const show = (m) => {
        detail.showing = m;
        over.style.visibility = m === 'smooth' ? 'visible' : 'hidden';
        label.textContent = NAMES[m];
        label.className = `blink-label ${m === 'smooth' ? 's' : 't'}`;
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
    const order = gallery.order;
    const at = order.indexOf(detail.id);
    if (at < 0 || !order.length) return;
    openDetail(order[(at + step + order.length) % order.length]);
  }

  function setUpDetail() {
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
      label.className = `blink-label ${down ? 's' : 't'}`;
    };
    dialog.addEventListener('keydown', (e) => blinkKey(e, true));
    dialog.addEventListener('keyup', (e) => blinkKey(e, false));
  }

  // --- Failures and files left out -------------------------------------------------------------

  function renderFailures() {
    const box = document.getElementById('failure-list');
    if (!data.failures.length) {
      box.append(el('p', { class: 'empty', text: 'No file failed.' }));
      return;
    }
    box.append(el('table', { class: 'figures' },
      el('thead', {}, el('tr', {}, el('th', { text: 'File' }), el('th', { text: 'Message' }))),
      el('tbody', {}, data.failures.map((f) => el('tr', {},
        el('td', { class: 'failure-source', text: f.source }), el('td', { style: 'text-align:left', text: f.message }))))));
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
    box.append(el('ul', {}, data.leftOut.map((path) => el('li', { class: 'left-out-path', text: path }))));
  }

  // --- Start ---------------------------------------------------------------------------------

  renderHeader();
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
  setUpDetail();
  renderFailures();
  renderLeftOut();
  // A change of screen scale (another screen, the browser's zoom) keeps pixels whole.
  let ratio = window.devicePixelRatio;
  window.addEventListener('resize', () => {
    if (window.devicePixelRatio === ratio) return;
    ratio = window.devicePixelRatio;
    renderGallery();
    if (dialog.open) renderDetail();
  });
})();
