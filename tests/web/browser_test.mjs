// The game in headless Chromium with a phone's screen and touch, driven over the DevTools
// protocol: the desktop's random draws and seed 7's robots (same_numbers.mjs), the start
// screen and its sound switch, START, a held finger, a swipe, a hidden page that holds the game
// and comes back on the pause card, the pause button, swell.pause() and a blurred page, a
// finished race, a reload that keeps the level, and a start with the network gone once the
// service worker has the game's files. Screenshots of each step go to OUT.
//
//   node browser_test.mjs PAGE_URL OUT_DIR
// Prints "N passed, N failed" and exits non-zero when a step failed.
import fs from 'node:fs';
import path from 'node:path';
import { createRequire } from 'node:module';
import { checkSameNumbers } from './same_numbers.mjs';

const require = createRequire(import.meta.url);
const puppeteer = require('puppeteer-core');

const [, , baseUrl, outDir] = process.argv;
fs.mkdirSync(outDir, { recursive: true });
const phone = { width: 390, height: 844, deviceScaleFactor: 3, isMobile: true, hasTouch: true };
// Game seconds are what the steps wait for: the browser's own speed does not matter.
const STEP_LIMIT_MS = 240000;

let passed = 0;
let failed = 0;
function check(what, ok, detail) {
  if (ok) passed++;
  else failed++;
  console.log(`${ok ? 'ok  ' : 'FAIL'} ${what}${detail ? ': ' + detail : ''}`);
}

async function report(page) {
  return page.evaluate(() => JSON.parse(UTF8ToString(Module._swell_report(Module.swellRun))));
}

async function waitFor(page, what, test) {
  const start = Date.now();
  for (;;) {
    const r = await report(page);
    if (test(r)) return r;
    if (Date.now() - start > STEP_LIMIT_MS) throw new Error(`timed out waiting for ${what}`);
    await new Promise((done) => setTimeout(done, 250));
  }
}

// What the page's sound device is asked: its master gain and how many sources are playing.
async function sound(page) {
  return page.evaluate(() => {
    const ctx = typeof AL !== 'undefined' && AL.currentCtx;
    if (!ctx) return { gain: null, playing: 0 };
    const sources = Object.values(ctx.sources || {});
    return { gain: ctx.gain.gain.value, playing: sources.filter((s) => s.state === 0x1012).length };
  });
}

const pause = (ms) => new Promise((done) => setTimeout(done, ms));

async function shot(page, name) {
  await page.screenshot({ path: path.join(outDir, name + '.png') });
}

async function open(browser, query) {
  const page = await browser.newPage();
  await page.emulate({ viewport: phone, userAgent:
    'Mozilla/5.0 (Linux; Android 14; Pixel 8) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/120 Mobile Safari/537.36' });
  page.on('console', (m) => { if (m.type() === 'error') console.log('page error: ' + m.text()); });
  page.on('pageerror', (e) => console.log('page exception: ' + e.message));
  // Counts the page's vibrations: the game's rules give none in a race.
  await page.evaluateOnNewDocument(() => {
    window.swellVibrations = 0;
    navigator.vibrate = () => { window.swellVibrations++; return true; };
  });
  await page.goto(baseUrl + '/index.html' + query, { waitUntil: 'load' });
  await page.waitForFunction(() => window.Module && Module.swellRun, { timeout: 120000 });
  return page;
}

// An object whose destroy is asked for in a frame is still drawn in that frame, and gone from
// the next: the page draws in the engine's drawing step, before the frame's destroys, as the
// desktop does. The object covers the screen in magenta.
async function destroyedObjectIsDrawnInItsFrame(browser) {
  const page = await open(browser, '?seed=3');
  await waitFor(page, 'the start screen', (x) => x.game_seconds > 0.5);
  await page.evaluate(() => Module._swell_add_destroy_probe(Module.swellRun));
  const r = await waitFor(page, 'the frame after the destroy',
                          (x) => x.destroy_probe && x.destroy_probe.pixels.length === 2);
  const [inFrame, after] = r.destroy_probe.pixels;
  const magenta = (p) => p[0] > 200 && p[1] < 60 && p[2] > 200;
  check('an object destroyed in a frame is drawn in that frame', magenta(inFrame),
        `frame ${r.destroy_probe.frame}: ${inFrame}`);
  check('... and not in the next', !magenta(after), `${after}`);
  await page.close();
}

const browser = await puppeteer.launch({
  executablePath: process.env.CHROMIUM || '/usr/bin/chromium',
  headless: 'new',
  args: ['--no-sandbox', '--use-angle=swiftshader', '--enable-unsafe-swiftshader',
         '--autoplay-policy=no-user-gesture-required'],
});
let code = 1;
try {
  await checkSameNumbers((query) => open(browser, query), check);
  // 1. The start screen, then START by touch, then a held finger and a swipe.
  let page = await open(browser, '?seed=7');
  let r = await waitFor(page, 'the start screen', (x) => x.game_seconds > 0.5);
  await shot(page, '01-start');
  check('start screen shows', r.shown.includes('Logo') && !r.race_running, JSON.stringify(r.shown));
  check('drawn at the phone\'s pixels', r.canvas[0] === 390 * 3 && r.canvas[1] === 844 * 3,
        JSON.stringify(r.canvas));
  // The sound switch on the start screen silences the page, and a second tap brings it back
  // (so that the later steps hear the game as a fresh one does).
  const toggle = r.buttons.SoundButton;
  check('the sound switch is on the start screen', !!toggle, JSON.stringify(r.buttons));
  // A few game frames after a tap, it has been through the game's input.
  const tapAndSettle = async (what, at) => {
    const t0 = (await report(page)).game_seconds;
    await page.touchscreen.tap(at[0], at[1]);
    return waitFor(page, what, (x) => x.game_seconds > t0 + 0.3);
  };
  // The gain as the page's sound device has it, once it is `want` (or after a few seconds).
  const gainOnce = async (want) => {
    let heard = await sound(page);
    for (let i = 0; i < 20 && heard.gain !== want; i++) {
      await pause(150);
      heard = await sound(page);
    }
    return heard;
  };
  const loud = await sound(page);
  await tapAndSettle('the sound switched off', toggle);
  const quiet = await gainOnce(0);
  await shot(page, '01-sound-off');
  r = await tapAndSettle('the sound switched on', toggle);
  const back = await gainOnce(1);
  check('the sound switch silences the page and brings it back',
        loud.gain === 1 && quiet.gain === 0 && back.gain === 1,
        `gain ${loud.gain} -> ${quiet.gain} -> ${back.gain}, ${JSON.stringify([loud, quiet])}`);
  const start = r.buttons.StartButton;
  check('START button is on the page', !!start, JSON.stringify(r.buttons));
  await page.touchscreen.tap(start[0], start[1]);
  r = await waitFor(page, 'the countdown', (x) => x.shown.includes('CountDown') || x.race_running);
  await shot(page, '02-countdown');
  check('a tap on START starts the countdown', true);
  r = await waitFor(page, 'the race', (x) => x.race_running);
  const cx = phone.width / 2, cy = phone.height * 0.7;
  const client = await page.target().createCDPSession();
  const touch = (type, x, y) => client.send('Input.dispatchTouchEvent', {
    type, touchPoints: type === 'touchEnd' ? [] : [{ x, y, id: 1 }] });
  await touch('touchStart', cx, cy);
  const before = r.player;
  r = await waitFor(page, 'the surfer going', (x) => x.player.z > before.z + 10);
  await shot(page, '03-held');
  check('a held finger makes the surfer go', r.player.z > before.z + 10,
        `z ${before.z.toFixed(1)} -> ${r.player.z.toFixed(1)}`);
  const x0 = r.player.x;
  for (let i = 1; i <= 10; i++) {
    await touch('touchMove', cx + i * 12, cy);
    await new Promise((done) => setTimeout(done, 60));
  }
  r = await waitFor(page, 'the sideways move', (x) => Math.abs(x.player.x - x0) > 0.5);
  await shot(page, '04-swipe');
  check('a sideways swipe moves the surfer', Math.abs(r.player.x - x0) > 0.5,
        `x ${x0.toFixed(2)} -> ${r.player.x.toFixed(2)}`);
  await touch('touchEnd');

  // 2. Hiding the page holds the game; showing it goes on where it was.
  const setHidden = (hidden) => page.evaluate((h) => {
    Object.defineProperty(document, 'hidden', { configurable: true, get: () => h });
    Object.defineProperty(document, 'visibilityState', { configurable: true,
                                                          get: () => (h ? 'hidden' : 'visible') });
    document.dispatchEvent(new Event('visibilitychange'));
  }, hidden);
  await setHidden(true);
  const heldAt = (await report(page)).game_seconds;
  await new Promise((done) => setTimeout(done, 1500));
  r = await report(page);
  await shot(page, '05-hidden');
  check('a hidden page holds the game', r.held && r.game_seconds === heldAt,
        `${heldAt} -> ${r.game_seconds}`);
  await setHidden(false);
  r = await waitFor(page, 'the page shown again', (x) => !x.held);
  await pause(500);
  r = await report(page);
  const hush = await sound(page);
  await shot(page, '05-paused');
  check('showing the page again shows the pause card where it was',
        r.paused && !!r.buttons.ResumeButton && r.game_seconds === heldAt,
        `${heldAt} -> ${r.game_seconds}, ${JSON.stringify(r.buttons)}`);
  check('a paused game plays no sound', hush.playing === 0, JSON.stringify(hush));
  await page.touchscreen.tap(r.buttons.ResumeButton[0], r.buttons.ResumeButton[1]);
  r = await waitFor(page, 'the game going on', (x) => !x.paused && x.game_seconds > heldAt);
  check('RESUME goes on where it was', r.race_running && !r.buttons.ResumeButton);

  // 3. The pause button, a portal's swell.pause() and a blurred page each pause into the card;
  // swell.resume() goes on.
  const pausesBy = {
    'the pause button': () => page.touchscreen.tap(r.buttons.PauseButton[0],
                                                   r.buttons.PauseButton[1]),
    'swell.pause()': () => page.evaluate(() => window.swell.pause()),
    'a blurred page': () => page.evaluate(() => window.dispatchEvent(new Event('blur'))),
  };
  for (const [what, act] of Object.entries(pausesBy)) {
    r = await report(page);
    if (!r.buttons.PauseButton) {
      check(`${what} pauses`, false, 'no pause button: ' + JSON.stringify(r.buttons));
      continue;
    }
    await act();
    r = await waitFor(page, `the pause by ${what}`, (x) => x.paused);
    const at = r.game_seconds;
    await pause(400);
    r = await report(page);
    const told = await page.evaluate(() => window.swell.paused());
    check(`${what} pauses`, r.paused && told && !!r.buttons.ResumeButton && r.game_seconds === at,
          `${at} -> ${r.game_seconds}`);
    await page.evaluate(() => window.swell.resume());
    r = await waitFor(page, `the resume after ${what}`, (x) => !x.paused && x.game_seconds > at);
    check(`... and swell.resume() goes on`, !(await page.evaluate(() => window.swell.paused())));
  }
  check('no vibration from the race\'s light haptics',
        (await page.evaluate(() => window.swellVibrations)) === 0);
  await page.close();

  // 4. A whole race, steered by the pilot, to the result card; then a reload keeps the level.
  page = await open(browser, '?seed=7&autoplay=1&level=1');
  r = await waitFor(page, 'the end of the race', (x) => x.races.length > 0);
  r = await waitFor(page, 'the result card', (x) => x.shown.includes('Success') || x.shown.includes('Result') || x.shown.includes('Continue'));
  await shot(page, '06-result');
  check('a race is finished and the result card shows',
        r.races[0].outcome === 'success' && !r.shown.includes('Continue'),
        `${r.races[0].outcome}, ${JSON.stringify(r.shown)}`);
  // The result card's button goes on to the next level, which is stored at once.
  const next = Object.keys(r.buttons).find((n) => /next/i.test(n)) || Object.keys(r.buttons)[0];
  check('the result card has its button', !!next, JSON.stringify(r.buttons));
  await page.touchscreen.tap(r.buttons[next][0], r.buttons[next][1]);
  r = await waitFor(page, 'the next level stored', (x) => x.stored_level === 2);
  const stored = r.stored_level;
  check('the next level is stored', stored === 2, String(stored));
  // The browser's storage has it once the page's last copy to it is done.
  await page.waitForFunction(() => !Module.swellSyncing, { timeout: 30000 });
  await page.goto(baseUrl + '/index.html?seed=7', { waitUntil: 'load' });
  await page.waitForFunction(() => window.Module && Module.swellRun, { timeout: 120000 });
  r = await waitFor(page, 'the reloaded start screen', (x) => x.game_seconds > 0.5);
  await shot(page, '07-reloaded');
  check('a reload keeps the stored level', r.stored_level === stored && r.level === stored,
        `stored ${r.stored_level}, playing ${r.level}`);

  // 5. After that visit the service worker has the game's files: with the network gone the
  // page still starts, and START still works.
  const controlled = await page.waitForFunction(
    () => navigator.serviceWorker.ready.then(() => !!navigator.serviceWorker.controller),
    { timeout: 60000 }).then((h) => h.jsonValue(), () => false);
  check('a service worker holds the page', controlled);
  // The worker fetches on its own target, which the page's offline switch does not reach.
  const cut = [];
  for (const t of browser.targets().filter((t) => t.type() === 'service_worker')) {
    const worker = await t.createCDPSession();
    await worker.send('Network.enable');
    await worker.send('Network.emulateNetworkConditions',
                      { offline: true, latency: 0, downloadThroughput: -1, uploadThroughput: -1 });
    cut.push(worker);
  }
  await page.setOfflineMode(true);
  const fromNetwork = [];
  page.on('requestfinished', (q) => {
    if (!q.response()?.fromServiceWorker()) fromNetwork.push(q.url());
  });
  await page.reload({ waitUntil: 'load' });
  await page.waitForFunction(() => window.Module && Module.swellRun, { timeout: 120000 })
    .catch(() => { throw new Error('offline, the game did not start from the cache'); });
  r = await waitFor(page, 'the offline start screen', (x) => x.game_seconds > 0.5);
  await shot(page, '08-offline-start');
  // Proof that the network is really gone: what the worker has not kept cannot be fetched.
  const probe = await page.evaluate(
    () => fetch('never-cached.txt').then((x) => x.status, () => 'unreachable'));
  check('the network is gone', cut.length > 0 && probe === 'unreachable',
        `${cut.length} worker(s) cut, probe ${probe}`);
  check('offline, the start screen shows from the cache',
        r.shown.includes('Logo') && !r.race_running && fromNetwork.length === 0,
        fromNetwork.length ? 'fetched: ' + fromNetwork.join(' ') : JSON.stringify(r.shown));
  await page.touchscreen.tap(r.buttons.StartButton[0], r.buttons.StartButton[1]);
  r = await waitFor(page, 'the offline countdown',
                    (x) => x.shown.includes('CountDown') || x.race_running);
  await shot(page, '09-offline-countdown');
  check('offline, START starts the countdown', true);

  await destroyedObjectIsDrawnInItsFrame(browser);
  code = failed === 0 ? 0 : 1;
} catch (e) {
  failed++;
  console.log('FAIL ' + e.message);
} finally {
  await browser.close();
}
console.log(`${passed} passed, ${failed} failed`);
process.exit(failed === 0 ? code : 1);
