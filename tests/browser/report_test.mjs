// The report page of velmora-thumbs in a real browser: Debian's Chromium, driven by
// playwright-core (which downloads no browser). Makes reports of test pictures from the
// project, opens them from the disk and checks what a person sees and does there.
//   node report_test.mjs VELMORA_THUMBS TEST_DATA_FOLDER
// Exit status 77 (skipped) when Chromium or the driver is not installed.
import { execFileSync } from 'node:child_process';
import { copyFileSync, existsSync, mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { pathToFileURL } from 'node:url';

import { pixelAt, readPng } from './png.mjs';
import { expectedVerdict, judged } from './verdict.mjs';

const SKIP = 77;
const [tool, testData] = process.argv.slice(2).map((a) => a && resolve(a));
const chromiumPath = process.env.VELMORA_CHROMIUM || '/usr/bin/chromium';
if (!tool || !testData) {
  console.error('usage: node report_test.mjs VELMORA_THUMBS TEST_DATA_FOLDER');
  process.exit(2);
}
if (!existsSync(chromiumPath)) {
  console.log(`SKIPPED: no Chromium at ${chromiumPath}; scripts/install-deps.sh test installs Debian's chromium.`);
  process.exit(SKIP);
}
let chromium;
try {
  ({ chromium } = await import('playwright-core'));
} catch {
  console.log('SKIPPED: playwright-core is not installed; run npm ci in tests/browser (scripts/test.sh does).');
  process.exit(SKIP);
}

// The pictures of the report, from the project's test pictures, and what each stands for.
const PICTURES = [
  ['jpeg/libjpeg-turbo/testorig.jpg', 'photo.jpg', 'a photo, reduced at 200 and at 80'],
  ['bmpsuite/g/rgb24.bmp', 'rgb24.bmp', 'a 127 x 64 bitmap: enlarged at 200, reduced at 80'],
  ['bmpsuite/g/pal8.bmp', 'pal8.bmp', 'a palette bitmap'],
  ['pngsuite/basn2c08.png', 'opaque.png', 'an opaque 32 x 32 PNG, enlarged'],
  ['pngsuite/basn6a08.png', 'alpha.png', 'a PNG with an alpha channel: transparent'],
  ['pngsuite/tbrn2c08.png', 'trns.png', 'a PNG with one transparent colour'],
  ['gif-test-suite/transparent.gif', 'transparent.gif', 'a transparent GIF'],
  ['gif-test-suite/all-blues.gif', 'blues.gif', 'an opaque GIF'],
  ['pngsuite/basn0g08.png', 'grey #1 100% ü?.png', 'a name that must be percent-encoded in its link'],
  ['pngsuite/xc1n0g08.png', 'broken.png', 'a corrupt PNG: a failure with its message'],
  ['pngsuite/basn2c08.png', `${'a-long-name-without-a-space-'.repeat(5)}end.png`, 'a name longer than a phone is wide'],
  ['pngsuite/xc1n0g08.png', `${'a-failure-whose-name-has-no-space-'.repeat(5)}end.png`, 'a long failure line'],
  ['jpeg/libjpeg-turbo/testorig.jpg', 'photo.jpeg', 'an extension the tool does not read: left out'],
];
const SIZES = [200, 80];

const work = mkdtempSync(join(tmpdir(), 'velmora-report-'));
const flags = ['--headless', '--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run',
  '--disable-background-networking', '--disable-component-update', '--disable-sync',
  // Pictures reach the screen with their own bytes, so that screenshots can be compared.
  '--force-color-profile=srgb'];

function makeFolder(name) {
  const folder = join(work, name);
  mkdirSync(folder);
  for (const [from, to] of PICTURES) copyFileSync(join(testData, from), join(folder, to));
  // A name that is not UTF-8 (byte 0xFF): its link carries the byte itself.
  copyFileSync(join(testData, 'pngsuite/basn0g08.png'), Buffer.concat([Buffer.from(`${folder}/latin-`), Buffer.from([0xff]), Buffer.from('.png')]));
  return folder;
}

// The tool's --json lines (it exits 1: one picture fails on purpose). It runs in the work
// folder with paths relative to it, as a person would type them.
function runTool(args) {
  try {
    return execFileSync(tool, args, { cwd: work, encoding: 'utf8', stdio: ['ignore', 'pipe', 'pipe'] });
  } catch (e) {
    if (e.status !== 1) throw new Error(`velmora-thumbs ${args.join(' ')} exited ${e.status}: ${e.stderr || e.message}`);
    return e.stdout;
  }
}
// A thumbnail's file from its --json object: a name that is not UTF-8 by its exact bytes.
const fileOf = (t) => (t.path_base64
  ? Buffer.concat([Buffer.from(`${work}/`), Buffer.from(t.path_base64, 'base64')])
  : join(work, t.path));
const jsonLines = (text) => text.split('\n').filter(Boolean).map((line) => JSON.parse(line));

// Every report: the run with --json --metrics, and the page it wrote.
makeFolder('pics');
const reportPath = join(work, 'report.html');
// The sizes typed smallest first, as a list is: the files are still written at 200.
const records = jsonLines(runTool(['-q', '--json', '--metrics', '--sizes', SIZES.slice().reverse().join(','),
  '--report', 'report.html', 'pics']));
// The other size's figures from files made at that size, in a folder of their own.
makeFolder('pics80');
const records80 = jsonLines(runTool(['-q', '--json', '--metrics', '--size', String(SIZES[1]), 'pics80']));

const results = [];
async function check(name, body) {
  try {
    await body();
    results.push([name, null]);
    console.log(`ok - ${name}`);
  } catch (e) {
    results.push([name, e]);
    console.log(`not ok - ${name}\n  ${String(e.stack || e).split('\n').join('\n  ')}`);
  }
}
function assert(condition, message) {
  if (!condition) throw new Error(message);
}
function assertEqual(actual, expected, message) {
  if (JSON.stringify(actual) !== JSON.stringify(expected)) {
    throw new Error(`${message}: got ${JSON.stringify(actual)}, expected ${JSON.stringify(expected)}`);
  }
}

const context = await chromium.launchPersistentContext(mkdtempSync(join(work, 'profile-')), {
  executablePath: chromiumPath, headless: true, args: flags,
  viewport: { width: 1280, height: 900 }, deviceScaleFactor: 1,
});
const problems = [];
// Opens a page and records every console error, script error, failed request and request to
// anything but the disk and the page itself.
async function open(path, hash = '') {
  const page = await context.newPage();
  page.on('console', (m) => { if (m.type() === 'error') problems.push(`console: ${m.text()}`); });
  page.on('pageerror', (e) => problems.push(`script: ${e.message}`));
  page.on('requestfailed', (r) => problems.push(`failed: ${r.url().slice(0, 120)} ${r.failure()?.errorText}`));
  page.on('request', (r) => {
    if (!/^(file|data):/.test(r.url())) problems.push(`reached out: ${r.url()}`);
  });
  await page.goto(pathToFileURL(path).href + hash, { waitUntil: 'load' });
  return page;
}
// Scrolls through the page so that every lazy picture loads, then names those that did not.
async function brokenImages(page) {
  await page.evaluate(async () => {
    for (let y = 0; y < document.body.scrollHeight; y += 400) {
      window.scrollTo(0, y);
      await new Promise((resolve) => requestAnimationFrame(() => setTimeout(resolve, 20)));
    }
    await Promise.all([...document.images].map((i) => i.decode().catch(() => {})));
  });
  return page.$$eval('img', (images) => images.filter((i) => !i.complete || i.naturalWidth === 0).map((i) => i.alt));
}
const galleryOrder = (page) => page.$$eval('#gallery-body .entry', (entries) => entries.map((e) => Number(e.dataset.id)));
const openEntry = (page, id) => page.click(`#gallery-body .entry[data-id="${id}"] button.open-detail`);

const page = await open(reportPath);
const measured = records.filter((r) => !r.error);

await check('the page loads every thumbnail by its relative path, and asks nothing of the network', async () => {
  assertEqual(await brokenImages(page), [], 'pictures that did not load');
  assertEqual(problems, [], 'console errors, failed or outside requests');
});

// The README's pictures of the page, when asked for: the top of the page at a laptop's
// 1366 px, and the detail view of the photo side by side with its reference.
const screenshotPath = process.env.VELMORA_REPORT_SCREENSHOT;
if (screenshotPath) {
  const shot = await open(reportPath);
  await shot.setViewportSize({ width: 1366, height: 768 });
  await shot.screenshot({ path: screenshotPath, clip: { x: 0, y: 0, width: 1366, height: 1500 }, fullPage: true });
  await shot.close();
}

await check('the verdict at each size equals the figures of --json --metrics at that size', async () => {
  for (const [size, from] of [[SIZES[0], records], [SIZES[1], records80]]) {
    await page.click(`#verdict-sizes [data-size="${size}"]`);
    const shown = new Map(await page.$$eval('#verdict-table [data-group][data-figure]', (cells) => cells.map((c) => [
      [c.dataset.group, c.dataset.method, c.dataset.figure, c.dataset.stat].filter(Boolean).join(' '), c.textContent])));
    const expected = expectedVerdict(from, size);
    assert(expected.size > 40, `too few figures to compare at ${size} px: ${expected.size}`);
    assertEqual([...shown.keys()].sort(), [...expected.keys()].sort(), `the verdict's cells at ${size} px`);
    for (const [key, text] of expected) assertEqual(shown.get(key), text, `${key} at ${size} px`);
  }
  await page.click(`#verdict-sizes [data-size="${SIZES[0]}"]`);
});

await check('the gallery starts with the largest gap and sorting by a column reorders it', async () => {
  const id = (r) => measured.indexOf(r);
  const gap = (r) => Math.abs(judged(r.smooth, 'ssim') - judged(r.stretched, 'ssim'));
  const byGap = measured.slice().sort((a, b) => gap(b) - gap(a) || id(a) - id(b)).map(id);
  assertEqual(await galleryOrder(page), byGap, 'the first order');
  await page.click('#gallery-head [data-sort="stretched-ssim"]');
  const bySsim = measured.slice().sort((a, b) => b.stretched.ssim - a.stretched.ssim || id(a) - id(b)).map(id);
  assert(JSON.stringify(bySsim) !== JSON.stringify(byGap), 'the test pictures must order differently');
  assertEqual(await galleryOrder(page), bySsim, 'sorted by SSIM of StretchDraw');
  await page.click('#gallery-head [data-sort="stretched-ssim"]');
  const ascending = measured.slice().sort((a, b) => a.stretched.ssim - b.stretched.ssim || id(a) - id(b)).map(id);
  assertEqual(await galleryOrder(page), ascending, 'sorted the other way round');
  await page.click('#gallery-head [data-sort="name"]');
  const names = measured.map((r) => r.source.split('/').pop());
  assertEqual((await galleryOrder(page)).map((i) => names[i]), names.slice().sort((a, b) => a.localeCompare(b)),
    'sorted by name');
});

await check('pointing at a point of the plot names its picture, and clicking it opens the entry', async () => {
  const target = measured.findIndex((r) => r.source.endsWith('photo.jpg'));
  await page.hover(`#scatter [data-id="${target}"]`);
  const tip = await page.textContent('#tip');
  assert(tip.includes('photo.jpg'), `the tip reads ${tip}`);
  await page.click(`#scatter [data-id="${target}"]`);
  assert(await page.isVisible('dialog#detail'), 'the detail view is open');
  assert((await page.textContent('#detail-title')).endsWith('photo.jpg'), 'the detail view names the picture');
  await page.click('#detail-close');
});

// The colour of each thumbnail pixel whose block lies wholly inside the shot, at zoom z,
// the picture's top-left corner at (left, top) in the shot.
function differingPixels(shot, thumbnail, left, top, zoom) {
  const wrong = [];
  let compared = 0;
  for (let y = 0; y < thumbnail.height; ++y) {
    for (let x = 0; x < thumbnail.width; ++x) {
      const sx = left + x * zoom + (zoom >> 1), sy = top + y * zoom + (zoom >> 1);
      if (sx < 0 || sy < 0 || sx >= shot.width - 20 || sy >= shot.height - 20) continue;  // scroll bars
      compared += 1;
      const a = pixelAt(shot, sx, sy), b = pixelAt(thumbnail, x, y);
      if (a.some((v, i) => v !== b[i])) wrong.push(`(${x},${y}) ${a} != ${b}`);
    }
  }
  if (compared < 100) wrong.push(`only ${compared} pixels compared`);
  return wrong;
}

await check('blink shows ScaleImage in place of StretchDraw while Space or the mouse is held', async () => {
  const index = measured.findIndex((r) => r.source.endsWith('photo.jpg'));
  const files = { smooth: readPng(readFileSync(fileOf(measured[index].smooth))),
    stretched: readPng(readFileSync(fileOf(measured[index].stretched))) };
  await page.click('#gallery-head [data-sort="gap"]');
  await openEntry(page, index);
  await page.click('dialog#detail [data-mode="blink"]');
  await page.selectOption('#detail-zoom', '4');
  const viewport = page.locator('#detail-viewport');
  const box = await viewport.boundingBox();
  const placeOf = async (m) => {
    const b = await page.locator(`#detail-viewport img[data-method="${m}"]`).boundingBox();
    return { left: Math.round(b.x - box.x) + 1, top: Math.round(b.y - box.y) + 1 };  // inside the 1 px border
  };
  const place = await placeOf('stretched');
  assertEqual(await placeOf('smooth'), place, 'both pictures stand in the same place');
  const shows = async (m, how) => {
    const shot = readPng(await viewport.screenshot());
    const wrong = differingPixels(shot, files[m], place.left, place.top, 4);
    assert(wrong.length === 0, `${how}: ${wrong.length} pixels differ from the ${m} thumbnail, e.g. ${wrong.slice(0, 3)}`);
  };
  await shows('stretched', 'at first');
  assertEqual(await page.textContent('#blink-label'), 'StretchDraw', 'the label at first');
  await page.keyboard.down('Space');
  await shows('smooth', 'Space held');
  assertEqual(await page.textContent('#blink-label'), 'ScaleImage', 'the label while Space is held');
  await page.keyboard.up('Space');
  await shows('stretched', 'Space let go');
  assertEqual(await page.$eval('dialog#detail [data-mode="blink"]', (b) => b.getAttribute('aria-selected')), 'true',
    'Space did not press the focused button');
  await page.mouse.move(box.x + 60, box.y + 60);
  await page.mouse.down();
  await shows('smooth', 'mouse held');
  await page.mouse.up();
  await shows('stretched', 'mouse let go');
  await page.click('#detail-close');
});

const detailShotPath = process.env.VELMORA_REPORT_DETAIL_SCREENSHOT;
if (detailShotPath) {
  const shot = await open(reportPath);
  await shot.setViewportSize({ width: 1366, height: 768 });
  await openEntry(shot, measured.findIndex((r) => r.source.endsWith('photo.jpg')));
  await shot.selectOption('#detail-zoom', '2');
  await shot.waitForFunction(() => [...document.querySelectorAll('#detail-view img')].every((i) => i.complete && i.naturalWidth));
  await shot.screenshot({ path: detailShotPath });
  await shot.close();
}

// --- Both screens: a laptop's 1366 x 768 and a phone's 390 x 844 ---------------------------

// The heat colour of each pixel of the difference view: the largest channel difference of the
// thumbnail from its reference, through the page's (the window's) colour scale.
function differenceMismatches(shot, thumbnail, reference, colors, tolerance) {
  const wrong = [];
  for (let y = 0; y < thumbnail.height; ++y) {
    for (let x = 0; x < thumbnail.width; ++x) {
      const a = pixelAt(thumbnail, x, y), b = pixelAt(reference, x, y);
      const d = Math.max(...[0, 1, 2].map((c) => Math.abs(a[c] - b[c])));
      const hex = colors[d];
      const want = [1, 3, 5].map((i) => parseInt(hex.slice(i, i + 2), 16));
      const got = pixelAt(shot, x, y);
      if (want.some((v, c) => Math.abs(v - got[c]) > tolerance)) wrong.push(`(${x},${y}) d=${d} ${got.slice(0, 3)} != ${want}`);
    }
  }
  return wrong;
}
// PSNR in dB to 2 decimals, as --json gives it: 'inf' for equal pictures.
function psnrOf(a, b) {
  let sum = 0;
  for (let y = 0; y < a.height; ++y) {
    for (let x = 0; x < a.width; ++x) {
      const p = pixelAt(a, x, y), q = pixelAt(b, x, y);
      for (let c = 0; c < 3; ++c) sum += (p[c] - q[c]) ** 2;
    }
  }
  if (sum === 0) return 'inf';
  return Math.round(10 * Math.log10((255 * 255) / (sum / (a.width * a.height * 3))) * 100) / 100;
}
const pngOfDataUri = (uri) => readPng(Buffer.from(uri.slice(uri.indexOf(',') + 1), 'base64'));

for (const [screen, width, height] of [['1366 x 768', 1366, 768], ['390 x 844', 390, 844]]) {
  const at = await open(reportPath);
  await at.setViewportSize({ width, height });
  const sideways = () => at.evaluate(() => document.documentElement.scrollWidth - document.documentElement.clientWidth);
  const longName = measured.findIndex((r) => r.source.includes('a-long-name-without'));
  const photo = measured.findIndex((r) => r.source.endsWith('photo.jpg'));

  await check(`${screen}: no sideways scroll, with a long failure and a long name, nor in the detail view`, async () => {
    assert(records.some((r) => r.error && r.source.includes('a-failure-whose-name')), 'the long failure is in the run');
    assertEqual(await sideways(), 0, 'the page is wider than the window by');
    await openEntry(at, longName);
    const box = await at.locator('dialog#detail').boundingBox();
    assert(box.x >= 0 && box.x + box.width <= width && box.y >= 0 && box.y + box.height <= height,
      `the detail view lies on the screen: ${JSON.stringify(box)}`);
    const title = await at.$eval('#detail-title', (t) => t.scrollWidth - t.clientWidth);
    assertEqual(title, 0, 'the title is wider than its place by');
    assert(await at.isVisible('#detail-view img'), 'the detail view shows a picture');
    assertEqual(await sideways(), 0, 'with the detail view open, the page is wider than the window by');
    await at.keyboard.press('Escape');
  });

  await check(`${screen}: the charts keep their text at 11 px or more, on round ticks, SSIM from 0 or above`, async () => {
    const charts = await at.$$eval('.chart svg', (svgs) => svgs.map((g) => ({
      drawn: g.getBoundingClientRect().width, units: g.viewBox.baseVal.width,
      smallest: Math.min(...[...g.querySelectorAll('text')].map((t) => t.getBoundingClientRect().height)),
      ticks: [...g.querySelectorAll('.axis text')].map((t) => t.textContent).filter((t) => /^-?[0-9.]+$/.test(t)),
    })));
    assertEqual(charts.length, 2, 'the size chart and the plot');
    for (const c of charts) {
      // Drawn one unit to the pixel: the 12-px text stays 12 px, a line box of about 14.
      assert(Math.abs(c.drawn - c.units) < 1, `a chart drawn at ${c.drawn} px for ${c.units} units`);
      assert(c.smallest >= 11, `text ${c.smallest} px high`);
      // 1, 2 or 5 times a power of ten apart, and at most two decimals here.
      const values = c.ticks.map(Number);
      assert(c.ticks.every((t) => !/\.\d{3}/.test(t)), `ticks ${c.ticks}`);
      assert(values.every((v) => v >= 0), `a tick below 0: ${c.ticks}`);
    }
    const legend = await at.$$eval('#size-chart-legend li', (items) => items.map((i) => i.textContent));
    assert(legend.some((t) => t.includes('first to third quartile')), `the bands are in the legend: ${legend}`);
    assertEqual(await sideways(), 0, 'the page is wider than the window by');
  });

  await check(`${screen}: the search box keeps the pictures whose name holds what is typed`, async () => {
    assertEqual(await at.getAttribute('#search', 'type'), 'search', 'the search box');
    await at.fill('#search', 'RGB2');
    const found = (await galleryOrder(at)).map((i) => measured[i].source.split('/').pop());
    assertEqual(found, ['rgb24.bmp'], 'found by part of the name, in any case');
    await at.fill('#search', 'no such name');
    assertEqual(await at.textContent('#gallery-body'), 'No picture by that name.', 'nothing found');
    await at.fill('#search', '');
    assertEqual((await galleryOrder(at)).length, measured.length, 'every picture again');
  });

  await check(`${screen}: an opened entry has an address, and the address opens it`, async () => {
    await openEntry(at, photo);
    const address = new URL(at.url()).hash;
    assertEqual(decodeURIComponent(address), `#picture=${measured[photo].source}`, 'the address');
    await at.keyboard.press('Escape');
    // The dialog's close event comes in a task of its own after the key.
    await at.waitForFunction(() => location.hash === '', null, { timeout: 2000 }).catch(() => {});
    assertEqual(new URL(at.url()).hash, '', 'closing takes the address away');
    const sent = await open(reportPath, address);
    await sent.setViewportSize({ width, height });
    assert(await sent.isVisible('dialog#detail'), 'the page opened with the address shows the entry');
    assertEqual(await sent.textContent('#detail-title'), 'photo.jpg', 'the entry opened');
    await sent.close();
  });

  await check(`${screen}: the arrow keys go through the gallery's order in the detail view, Escape closes it`, async () => {
    const order = await galleryOrder(at);
    const nameOf = (i) => measured[order[i]].source.split('/').pop();
    await openEntry(at, order[0]);
    await at.keyboard.press('ArrowRight');
    assertEqual(await at.textContent('#detail-title'), nameOf(1), 'after →');
    await at.keyboard.press('ArrowRight');
    assertEqual(await at.textContent('#detail-title'), nameOf(2), 'after → again');
    await at.keyboard.press('ArrowLeft');
    assertEqual(await at.textContent('#detail-title'), nameOf(1), 'after ←');
    await at.keyboard.press('Escape');
    assert(!(await at.isVisible('dialog#detail')), 'Escape closed the detail view');
  });

  await check(`${screen}: the scatter's points are reached with Tab and opened with Enter`, async () => {
    // The control just before the plot, then Tab.
    const before = (await at.$('#size-chart .point:last-of-type')) || (await at.$('#size-chart-box [data-figure="psnr"]'));
    await before.focus();
    await at.keyboard.press('Tab');
    const focused = await at.evaluate(() => document.activeElement.closest('#scatter') && document.activeElement.dataset.id);
    assert(focused !== null && focused !== undefined, 'Tab reached a point of the plot');
    assert(await at.isVisible('#tip'), 'the focused point names its picture');
    await at.keyboard.press('Enter');
    assertEqual(await at.textContent('#detail-title'), measured[Number(focused)].source.split('/').pop(), 'Enter opened it');
    await at.keyboard.press('Escape');
  });

  await check(`${screen}: the reference the figures are held against, and each method's difference from it`, async () => {
    const data = await at.$eval('#report-data', (s) => JSON.parse(s.textContent));
    for (const name of ['photo.jpg', 'alpha.png']) {
      const index = measured.findIndex((r) => r.source.endsWith(`/${name}`));
      const record = measured[index];
      await openEntry(at, index);
      await at.click('dialog#detail [data-mode="side"]');
      await at.selectOption('#detail-zoom', '1');
      const shown = await at.$$eval('#detail-view img[data-reference]', (images) => images.map((i) => [i.dataset.reference, i.naturalWidth, i.naturalHeight]));
      assert(shown.length >= 1, `${name}: a reference pane`);
      assert(await at.isVisible('text=Reference'), `${name}: labelled Reference`);
      await at.click('dialog#detail [data-mode="difference"]');
      await at.waitForFunction(() => [...document.querySelectorAll('#detail-view img')].every((i) => i.complete && i.naturalWidth));
      for (const m of ['stretched', 'smooth']) {
        const thumbnail = readPng(readFileSync(fileOf(record[m])));
        const entry = data.pictures[index];
        const reference = pngOfDataUri(m === 'stretched' && entry.stretchedReference ? entry.stretchedReference : entry.reference);
        assertEqual([reference.width, reference.height], [thumbnail.width, thumbnail.height], `${name} ${m}: the reference's size`);
        // The figures of --metrics come back from the thumbnail file and the reference.
        assertEqual(psnrOf(thumbnail, reference), record[m].psnr, `${name} ${m}: PSNR against the reference in the page`);
        // The pictures are painted on whole pixels wherever the layout puts their box.
        const stack = at.locator(`[data-difference="${m}"]`);
        await stack.scrollIntoViewIfNeeded();
        const box = await stack.boundingBox();
        const shot = readPng(await at.screenshot({ clip: { x: Math.round(box.x), y: Math.round(box.y),
          width: thumbnail.width, height: thumbnail.height } }));
        // The browser's filter works the scale out with its own rounding: within 2 levels.
        const wrong = differenceMismatches(shot, thumbnail, reference, data.heatColors, 2);
        assert(wrong.length === 0, `${name} ${m}: ${wrong.length} pixels of the difference view are off, e.g. ${wrong.slice(0, 3)}`);
      }
      await at.keyboard.press('Escape');
    }
  });
  await at.close();
}

await check('at 100 px a 1366 x 768 screen shows at least 8 whole pictures, under a bar that stays', async () => {
  makeFolder('small');
  runTool(['-q', '--size', '100', '--report', 'small.html', 'small']);
  const small = await open(join(work, 'small.html'));
  await small.setViewportSize({ width: 1366, height: 768 });
  // The cards' first row just under the bar, which has stuck to the top.
  await small.evaluate(() => window.scrollBy(0, document.getElementById('gallery-body').getBoundingClientRect().top -
    document.querySelector('.gallery-bar').offsetHeight));
  await small.evaluate(() => Promise.all([...document.images].map((i) => i.decode().catch(() => {}))));
  if (process.env.VELMORA_SMALL_SHOT) await small.screenshot({ path: process.env.VELMORA_SMALL_SHOT });
  // Whole on the screen and not under the bar.
  const whole = await small.$$eval('#gallery-body .entry', (entries) => entries.filter((e) => {
    const r = e.getBoundingClientRect(), bar = document.querySelector('.gallery-bar').getBoundingClientRect();
    return r.top >= bar.bottom - 1 && r.bottom <= innerHeight && r.left >= 0 && r.right <= innerWidth;
  }).length);
  assert(whole >= 8, `${whole} whole pictures on the screen: ${JSON.stringify(await small.$$eval('#gallery-body .entry',
    (entries) => entries.map((e) => [e.getBoundingClientRect().top, e.getBoundingClientRect().bottom])))}`);
  const bar = await small.$eval('.gallery-bar', (b) => b.getBoundingClientRect().top);
  assertEqual(bar, 0, 'the bar with the sort at the top of the screen');
  assertEqual(await small.evaluate(() => document.documentElement.scrollWidth - innerWidth), 0, 'sideways scroll');
  await small.close();
});

await check('the failures and the files left out are listed with their messages', async () => {
  const failures = await page.$$eval('#failure-list tbody tr', (rows) => rows.map((r) => [...r.cells].map((c) => c.textContent)));
  assertEqual(failures, records.filter((r) => r.error).map((r) => [r.source, r.error]), 'the failures');
  const leftOut = await page.$$eval('#left-out-list li', (items) => items.map((i) => i.textContent));
  const data = await page.$eval('#report-data', (s) => JSON.parse(s.textContent));
  assertEqual(leftOut, data.leftOut || [], 'the files left out as the data lists them');
});

await check('the thumbnail files hold --size (200 by default) whatever --sizes lists', async () => {
  for (const r of measured) {
    for (const t of [r.smooth, r.stretched]) {
      const png = readPng(readFileSync(fileOf(t)));
      assertEqual(Math.max(png.width, png.height), 200, `the longer side of ${t.path}`);
      assertEqual([png.width, png.height], [t.width, t.height], `${t.path} as --json gives it`);
    }
  }
});

await check('the page made with --embed shows every picture after the picture files are gone', async () => {
  const folder = makeFolder('sent');
  const sent = join(work, 'sent.html');
  runTool(['-q', '--embed', '--report', 'sent.html', 'sent']);
  rmSync(folder, { recursive: true });
  const before = problems.length;
  const embedded = await open(sent);
  assertEqual(await brokenImages(embedded), [], 'pictures that did not load');
  const sources = await embedded.$$eval('img', (images) => images.map((i) => i.src.slice(0, 22)));
  const data = await embedded.$eval('#report-data', (s) => JSON.parse(s.textContent));
  assert(data.references.all && data.pictures.every((p) => p.reference.startsWith('data:image/png;base64,')),
    'every reference is in the page');
  assert(sources.length > 0 && sources.every((s) => s === 'data:image/png;base64,'), 'every picture is in the page');
  await embedded.click('#gallery-body button.open-detail');
  assertEqual(await brokenImages(embedded), [], 'pictures of the detail view that did not load');
  assertEqual(problems.slice(before), [], 'console errors, failed or outside requests');
  await embedded.close();
});

await check('a run in which every file fails still gives a page that says so', async () => {
  mkdirSync(join(work, 'none'));
  copyFileSync(join(testData, 'pngsuite/xc1n0g08.png'), join(work, 'none', 'broken.png'));
  runTool(['-q', '--sizes', '120,60', '--report', 'none.html', 'none']);
  const before = problems.length;
  const empty = await open(join(work, 'none.html'));
  assertEqual(await empty.$$eval('#failure-list tbody tr', (rows) => rows.length), 1, 'the failure listed');
  assertEqual(await empty.textContent('#verdict-line'), 'No picture has figures.', 'the verdict');
  assertEqual(await empty.$$eval('#gallery-body li', (items) => items.map((i) => i.textContent)), ['No picture to show.'],
    'the gallery');
  assertEqual(problems.slice(before), [], 'console errors, failed or outside requests');
  await empty.close();
});

await check('nothing went wrong on the pages meanwhile', async () => {
  assertEqual(problems, [], 'console errors, failed or outside requests');
});

await context.close();
rmSync(work, { recursive: true, force: true });
const failed = results.filter(([, e]) => e).length;
console.log(`${results.length - failed} passed, ${failed} failed`);
process.exit(failed ? 1 : 0);
