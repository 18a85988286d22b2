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
const records = jsonLines(runTool(['-q', '--json', '--metrics', '--sizes', SIZES.join(','), '--report', 'report.html', 'pics']));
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
async function open(path) {
  const page = await context.newPage();
  page.on('console', (m) => { if (m.type() === 'error') problems.push(`console: ${m.text()}`); });
  page.on('pageerror', (e) => problems.push(`script: ${e.message}`));
  page.on('requestfailed', (r) => problems.push(`failed: ${r.url().slice(0, 120)} ${r.failure()?.errorText}`));
  page.on('request', (r) => {
    if (!/^(file|data):/.test(r.url())) problems.push(`reached out: ${r.url()}`);
  });
  await page.goto(pathToFileURL(path).href, { waitUntil: 'load' });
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
const galleryOrder = (page) => page.$$eval('#gallery-body tr.entry-head', (rows) => rows.map((r) => Number(r.dataset.id)));

const page = await open(reportPath);
const measured = records.filter((r) => !r.error);

await check('the page loads every thumbnail by its relative path, and asks nothing of the network', async () => {
  assertEqual(await brokenImages(page), [], 'pictures that did not load');
  assertEqual(problems, [], 'console errors, failed or outside requests');
});

// The README's pictures of the page, when asked for: the top of the page, and the detail
// view in swipe mode.
const screenshotPath = process.env.VELMORA_REPORT_SCREENSHOT;
if (screenshotPath) {
  await page.screenshot({ path: screenshotPath, clip: { x: 0, y: 0, width: 1280, height: 1560 }, fullPage: true });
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
  await page.click(`#gallery-body tr.entry-head[data-id="${index}"] button.open-detail`);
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
  await page.click(`#gallery-body tr.entry-head[data-id="${measured.findIndex((r) => r.source.endsWith('rgb24.bmp'))}"] button.open-detail`);
  await page.click('dialog#detail [data-mode="swipe"]');
  await page.selectOption('#detail-zoom', '3');
  await page.locator('dialog#detail').screenshot({ path: detailShotPath });
  await page.click('#detail-close');
}

await check('the failures and the files left out are listed with their messages', async () => {
  const failures = await page.$$eval('#failure-list tbody tr', (rows) => rows.map((r) => [...r.cells].map((c) => c.textContent)));
  assertEqual(failures, records.filter((r) => r.error).map((r) => [r.source, r.error]), 'the failures');
  const leftOut = await page.$$eval('#left-out-list li', (items) => items.map((i) => i.textContent));
  const data = await page.$eval('#report-data', (s) => JSON.parse(s.textContent));
  assertEqual(leftOut, data.leftOut || [], 'the files left out as the data lists them');
});

await check('the thumbnail files hold the first size of --sizes, as --size would write them', async () => {
  for (const r of measured) {
    for (const t of [r.smooth, r.stretched]) {
      const png = readPng(readFileSync(fileOf(t)));
      assertEqual(Math.max(png.width, png.height), SIZES[0], `the longer side of ${t.path}`);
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
  assertEqual(await empty.$$eval('#gallery-body tr', (rows) => rows.map((r) => r.textContent)), ['No picture to show.'],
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
