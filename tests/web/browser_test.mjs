// The game in headless Chromium with a phone's screen and touch, driven over the DevTools
// protocol: the desktop's random draws and seed 7's robots (same_numbers.mjs), the start
// screen and its sound switch, START, a held finger, a swipe, a hidden page that holds the game
// and comes back on the pause card, the pause button, swell.pause() and a blurred page, a
// finished race, a reload that keeps the level, a start with the network gone once the service worker has
// the game's files; the address's switches kept to the test page; each start failure's message
// and Retry; the cold start's transfer; deploys of two builds that never mix; sound that wakes
// on the first tap and sleeps with the page; an object destroyed in a frame drawn in that frame
// only. Screenshots go to OUT.
//
//   node browser_test.mjs SERVER_URL OUT_DIR [STEP...]    (STEP: only the steps so named)
// SERVER_URL is scripts/serve_web.py --test-control over build/web: /page/ is the shipped page,
// /test-page/ the test-and-bench page, /live/ the deploy that the server switches.
// Prints "N passed, N failed" and exits non-zero when a step failed.
import fs from 'node:fs';
import path from 'node:path';
import crypto from 'node:crypto';
import { createRequire } from 'node:module';
import { checkSameNumbers } from './same_numbers.mjs';

const require = createRequire(import.meta.url);
const puppeteer = require('puppeteer-core');

const [, , serverUrl, outDir, ...only] = process.argv;
const shipped = serverUrl + '/page';
const testPage = serverUrl + '/test-page';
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

// Opens ADDRESS in a new tab of WHERE (the browser or one of its contexts) and waits until the
// game runs.
async function open(where, address) {
  const page = await where.newPage();
  await page.emulate({ viewport: phone, userAgent:
    'Mozilla/5.0 (Linux; Android 14; Pixel 8) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/120 Mobile Safari/537.36' });
  page.swellConsole = [];
  page.on('console', (m) => {
    page.swellConsole.push(m.text());
    if (m.type() === 'error') console.log('page error: ' + m.text());
  });
  page.on('pageerror', (e) => console.log('page exception: ' + e.message));
  // Counts the page's vibrations: the game's rules give none in a race.
  await page.evaluateOnNewDocument(() => {
    window.swellVibrations = 0;
    navigator.vibrate = () => { window.swellVibrations++; return true; };
  });
  await page.goto(address, { waitUntil: 'load' });
  await page.waitForFunction(() => window.Module && Module.swellRun, { timeout: 120000 });
  return page;
}

const chromiumFlags = ['--use-angle=swiftshader', '--enable-unsafe-swiftshader',
                       '--disable-background-networking', '--disable-component-update',
                       '--disable-sync', '--no-first-run',
                       ...(process.getuid && process.getuid() === 0 ? ['--no-sandbox'] : [])];
async function launch(extra = []) {
  return puppeteer.launch({ executablePath: process.env.CHROMIUM || '/usr/bin/chromium',
                            headless: 'new', args: [...chromiumFlags, ...extra] });
}

// The desktop's numbers, touch, the hidden page, a whole race, the stored level and the
// offline start.
async function playAndKeep(browser) {
  await checkSameNumbers((query) => open(browser, shipped + '/index.html' + query), check);
  // 1. The start screen, then START by touch, then a held finger and a swipe.
  let page = await open(browser, shipped + '/index.html?seed=7');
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

  // 2. Hiding the page holds the game; showing it again shows the pause card where it was.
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
  page = await open(browser, testPage + '/index.html?seed=7&autoplay=1&level=1');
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
  await page.goto(testPage + '/index.html?seed=7', { waitUntil: 'load' });
  await page.waitForFunction(() => window.Module && Module.swellRun, { timeout: 120000 });
  r = await waitFor(page, 'the reloaded start screen', (x) => x.game_seconds > 0.5);
  await shot(page, '07-reloaded');
  check('a reload keeps the stored level', r.stored_level === stored && r.level === stored,
        `stored ${r.stored_level}, playing ${r.level}`);

  // 5. After a visit of the shipped page its service worker has the game's files: with the
  // network gone the page still starts, and START still works.
  await page.goto(shipped + '/index.html?seed=7', { waitUntil: 'load' });
  await page.waitForFunction(() => window.Module && Module.swellRun, { timeout: 120000 });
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
  // A program the browser's shading language refuses is drawn with the plain one: the desktop's
  // GL would never show it (the water once named a variable after a word WebGL 2 reserves).
  const refused = page.swellConsole.filter((t) => t.includes('draws as'));
  check('every shader program builds in the browser', refused.length === 0, refused.join(' | '));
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
  await page.close();
}

const control = (what) => fetch(`${serverUrl}/__control/${what}`).then((r) => r.json());
const sleep = (ms) => new Promise((done) => setTimeout(done, ms));
const MB = 1024 * 1024;

// How the page's start ended: the game running (with the build ids that swell.js and
// build.json carried) or the failure it shows. Waits through the page's own reloads.
async function startOf(page) {
  const until = Date.now() + 180000;
  for (;;) {
    try {
      const s = await page.evaluate(() => (window.Module && (Module.swellRun || Module.swellFailed))
        ? { ran: !!Module.swellRun, failed: Module.swellFailed || null, js: Module.swellBuildId || null,
            listed: (Module.swellBuild && Module.swellBuild.id) || null,
            text: document.getElementById('status-text')?.textContent || '',
            retry: !!document.getElementById('retry') && !document.getElementById('retry').hidden }
        : null);
      if (s) return s;
    } catch (e) { /* the page is reloading */ }
    if (Date.now() > until) throw new Error('the page neither started nor failed');
    await sleep(250);
  }
}

// The address's debug switches work on the test page only.
async function switchesOnTestPageOnly(browser) {
  const context = await browser.createBrowserContext();
  let page = await open(context, shipped + '/index.html?seed=7&level=3&autoplay=1&bench=5');
  let r = await waitFor(page, 'the start screen', (x) => x.game_seconds > 2);
  const bench = await page.evaluate(() => typeof Module.swellFrameDone);
  check('the shipped page takes no ?level, ?autoplay or ?bench',
        r.level === 1 && !r.race_running && r.shown.includes('Logo') && bench === 'undefined',
        `level ${r.level}, racing ${r.race_running}, bench hook ${bench}`);
  await page.close();
  page = await open(context, testPage + '/index.html?seed=7&level=3');
  r = await waitFor(page, 'the start screen', (x) => x.game_seconds > 0.5);
  check('the test page takes ?level', r.level === 3, `level ${r.level}`);
  await context.close();
}

// Each way a start can fail shows its own message with Retry, and Retry starts the game once
// the cause is gone. Each case breaks the first start only.
async function startFailures(browser) {
  const page = shipped + '/index.html?seed=7';
  const dataFile = fs.readFileSync('build/web/page/swell.data');
  const buildFile = JSON.parse(fs.readFileSync('build/web/page/build.json', 'utf8'));
  // A build whose packed main scene is broken, listed with its own digest: it passes every
  // check of the download and fails in the game's loading.
  const broken = Buffer.from(dataFile);
  const at = broken.indexOf(fs.readFileSync('assets/scenes/main.json').subarray(0, 64));
  broken.write('{"broken', at);
  const brokenBuild = structuredClone(buildFile);
  brokenBuild.files['swell.data'].sha256 = crypto.createHash('sha256').update(broken).digest('hex');
  const cases = [
    { name: 'the data download answers 404', expect: /swell\.data could not be downloaded: HTTP 404/,
      request: (q) => q.url().endsWith('/swell.data') && q.respond({ status: 404, body: 'gone' }) },
    { name: 'the code download finds no network', expect: /No network: swell\.wasm.*offline/,
      offline: true, request: (q) => q.url().endsWith('/swell.wasm') && q.abort('internetdisconnected') },
    { name: 'the connection breaks during the code download', expect: /swell\.wasm could not be downloaded: the connection failed/,
      request: (q) => q.url().endsWith('/swell.wasm') && q.abort('connectionreset') },
    { name: 'an asset does not load', expect: /could not start: .*main\.json/,
      request: (q) => (q.url().endsWith('/swell.data') &&
                       q.respond({ status: 200, body: broken, contentType: 'application/octet-stream' })) ||
                      (q.url().endsWith('/build.json') &&
                       q.respond({ status: 200, body: JSON.stringify(brokenBuild), contentType: 'application/json' })) },
    { name: 'there is no WebGL 2', expect: /WebGL 2 is needed/, noWebgl: true, request: () => false },
  ];
  for (const c of cases) {
    const context = await browser.createBrowserContext();
    const tab = await context.newPage();
    await tab.emulate({ viewport: phone });
    let fixed = false;
    await tab.setRequestInterception(true);
    tab.on('request', (q) => { if (q.isInterceptResolutionHandled()) return; if (fixed || !c.request(q)) q.continue(); });
    await tab.evaluateOnNewDocument((offline, noWebgl) => {
      if (sessionStorage.getItem('test-fixed')) return;
      if (offline) Object.defineProperty(Navigator.prototype, 'onLine', { get: () => false });
      if (noWebgl) {
        const get = HTMLCanvasElement.prototype.getContext;
        HTMLCanvasElement.prototype.getContext = function (kind, ...rest) {
          return kind === 'webgl2' ? null : get.call(this, kind, ...rest);
        };
      }
    }, !!c.offline, !!c.noWebgl);
    await tab.goto(page, { waitUntil: 'load' });
    const s = await startOf(tab);
    await shot(tab, `10-fails-${cases.indexOf(c) + 1}`);
    check(`start failure: ${c.name}: says so, with Retry`, !s.ran && c.expect.test(s.text) && s.retry,
          `"${s.text}", retry ${s.retry}`);
    fixed = true;
    await tab.evaluate(() => sessionStorage.setItem('test-fixed', '1'));
    await tab.click('#retry');
    const again = await startOf(tab);
    check(`start failure: ${c.name}: Retry starts the game`, again.ran && !again.failed, again.text);
    await context.close();
  }
  // A page opened from a file cannot fetch the game's files at all.
  const tab = await browser.newPage();
  await tab.goto('file://' + path.resolve('build/web/page/index.html'), { waitUntil: 'load' });
  const s = await startOf(tab);
  check('start failure: opened from a file: says so, with Retry',
        /opened from a web server/.test(s.text) && s.retry, s.text);
  await tab.close();
}

// The first visit as the test server sends it: compressed files, and the offline install
// revalidating what the page has just fetched instead of downloading it again.
async function coldStartTransfer(browser) {
  const context = await browser.createBrowserContext();
  await control('reset');
  const page = await open(context, shipped + '/index.html?seed=7');
  await waitFor(page, 'the start screen', (x) => x.game_seconds > 0.5);
  const started = (await control('bytes')).bytes;
  await page.waitForFunction(() => navigator.serviceWorker.ready.then(() => !!navigator.serviceWorker.controller),
                             { timeout: 60000 });
  const installed = (await control('bytes')).bytes;
  console.log(`cold start: ${(started / MB).toFixed(2)} MB sent until the start screen, ` +
              `${(installed / MB).toFixed(2)} MB with the offline install`);
  check('a cold start, offline install included, sends at most 2.5 MB', installed <= 2.5 * MB,
        `${installed} bytes`);
  await context.close();
}

// Two builds deployed one after the other at /live/: whatever fails or stops during the
// update, every start is one build whole, the new one arrives once the network is good, and a
// running race is never switched.
async function deploys(browser) {
  const idA = JSON.parse(fs.readFileSync('build/web/page/build.json', 'utf8')).id;
  const idB = JSON.parse(fs.readFileSync('build/web/page-b/build.json', 'utf8')).id;
  const live = serverUrl + '/live/index.html?seed=7';
  const whole = (s, id) => s.ran && !s.failed && s.js === id && s.listed === id;
  const describe = (s) => s.failed ? s.failed.message : `swell.js ${s.js}, build.json ${s.listed}`;
  // The worker's state as the page sees it, read without waiting on its readiness.
  const workers = (page) => page.evaluate(() => navigator.serviceWorker.getRegistration().then((r) => ({
    controlled: !!navigator.serviceWorker.controller, installing: !!(r && r.installing),
    waiting: !!(r && r.waiting), active: !!(r && r.active) })));
  const settle = async (page, what, test) => {
    const until = Date.now() + 120000;
    for (;;) {
      const w = await workers(page).catch(() => null);
      if (w && test(w)) return w;
      if (Date.now() > until) throw new Error(`timed out waiting for ${what}: ${JSON.stringify(w)}`);
      await sleep(250);
    }
  };
  const startScreen = (page) => waitFor(page, 'the start screen', (x) => x.game_seconds > 0.5 && x.shown.includes('Logo'));

  for (const interruption of ['a failing download', 'the page closed']) {
    await control('release');
    await control('deploy?to=a');
    const context = await browser.createBrowserContext();
    let page = await open(context, live);
    let s = await startOf(page);
    await settle(page, 'build A installed', (w) => w.controlled && !w.installing);
    check(`deploy, ${interruption}: the first start is build A whole`, whole(s, idA), describe(s));

    await control('deploy?to=b');
    if (interruption === 'a failing download') {
      // B's worker finds swell.data failing: it must not install, and A keeps starting.
      await control('fail?file=swell.data&status=503&times=1000');
      await page.reload({ waitUntil: 'load' });
      s = await startOf(page);
      await settle(page, "B's failed install to end", (w) => !w.installing);
      check('deploy, a failing download: the start beside it is build A whole', whole(s, idA), describe(s));
      const w = await workers(page);
      check('deploy, a failing download: half of build B is not installed', !w.waiting, JSON.stringify(w));
      await control('release');
    } else {
      // B's worker stalls on swell.data; the page goes and the worker with it.
      await control('stall?file=swell.data');
      await page.reload({ waitUntil: 'load' });
      s = await startOf(page);
      await settle(page, "B's install to begin", (w) => w.installing);
      check('deploy, the page closed: the start during the update is build A whole', whole(s, idA), describe(s));
      await page.close();
      const other = await context.newPage();
      const cdp = await other.target().createCDPSession();
      await cdp.send('ServiceWorker.enable');
      await cdp.send('ServiceWorker.stopAllWorkers');
      await control('release');
      await other.close();
      page = await open(context, live);
      s = await startOf(page);
      check('deploy, the page closed: the next start is one build whole',
            whole(s, idA) || whole(s, idB), describe(s));
    }
    // With a good network B installs behind a start of A, then takes over at a next start.
    const seen = [];
    for (let i = 0; i < 3 && !whole(s, idB); i++) {
      await settle(page, 'build B installed', (w) => w.waiting);
      await page.reload({ waitUntil: 'load' });
      s = await startOf(page);
      seen.push(s);
    }
    await startScreen(page);
    await shot(page, `11-deploy-${interruption === 'a failing download' ? 'failed' : 'closed'}`);
    check(`deploy, ${interruption}: build B arrives whole once the network is good`,
          seen.every((x) => whole(x, idA) || whole(x, idB)) && whole(s, idB), seen.map(describe).join(', then '));
    await context.close();
  }

  // A race on build A goes on while B installs and waits: no switch, no notice. The next start
  // is B, and a build that arrives while the start screen shows is offered there.
  await control('deploy?to=a');
  const context = await browser.createBrowserContext();
  const page = await open(context, live);
  await settle(page, 'build A installed', (w) => w.controlled && !w.installing);
  let r = await startScreen(page);
  await page.touchscreen.tap(r.buttons.StartButton[0], r.buttons.StartButton[1]);
  await waitFor(page, 'the race', (x) => x.race_running);
  await page.evaluate(() => { window.testStillHere = true; });
  await control('deploy?to=b');
  await page.evaluate(() => Module.swellRegistration.update());
  await settle(page, 'build B waiting', (w) => w.waiting);
  await sleep(3000);
  const during = await page.evaluate(() => ({ here: window.testStillHere === true, js: Module.swellBuildId,
                                              notice: !document.getElementById('update').hidden }));
  r = await report(page);
  await shot(page, '12-deploy-mid-race');
  check('deploy: a waiting build switches nothing in a race', during.here && during.js === idA &&
        !during.notice && (r.race_running || !r.shown.includes('Logo')), JSON.stringify(during));
  await page.reload({ waitUntil: 'load' });
  let s = await startOf(page);
  check('deploy: the next start takes the waiting build whole', whole(s, idB), describe(s));
  await startScreen(page);
  await control('deploy?to=a');
  await page.evaluate(() => Module.swellRegistration.update());
  await page.waitForFunction(() => !document.getElementById('update').hidden, { timeout: 60000 });
  await shot(page, '13-new-version-ready');
  await page.tap('#update');
  await sleep(500);
  s = await startOf(page);
  check('deploy: "A new version is ready" on the start screen brings it in whole', whole(s, idA), describe(s));
  await context.close();

  // A leftover mix without any worker (a half-copied deploy, a stale copy on the way): build
  // B's page given build A's data once is caught before use and fetched again whole.
  await control('deploy?to=b');
  const mixed = await browser.createBrowserContext();
  const tab = await mixed.newPage();
  await tab.emulate({ viewport: phone });
  const dataA = fs.readFileSync('build/web/page/swell.data');
  let served = false;
  await tab.setRequestInterception(true);
  tab.on('request', (q) => {
    if (!served && q.url().endsWith('/live/swell.data')) {
      served = true;
      q.respond({ status: 200, body: dataA, contentType: 'application/octet-stream' });
    } else q.continue();
  });
  const warnings = [];
  tab.on('console', (m) => warnings.push(m.text()));
  await tab.goto(live, { waitUntil: 'load' });
  s = await startOf(tab);
  check('deploy: a mix left on the way is downloaded again, whole',
        served && whole(s, idB) && warnings.some((w) => /files of two builds met/.test(w)), describe(s));
  await mixed.close();
  await control('deploy?to=a');
}

// Sound in a browser that lets no page play before a gesture: the first tap wakes it, without
// a warning, and a hidden page's audio sleeps. Read over the protocol without a user gesture
// (puppeteer's own evaluate would grant one).
async function soundAsBrowsersExpect() {
  const quiet = await launch();
  try {
    const page = await quiet.newPage();
    await page.emulate({ viewport: phone });
    const warnings = [];
    page.on('console', (m) => { if (m.type() === 'warning' || m.type() === 'error') warnings.push(m.text()); });
    const cdp = await page.target().createCDPSession();
    const state = async (expression) => (await cdp.send('Runtime.evaluate',
      { expression, userGesture: false, returnByValue: true, awaitPromise: true })).result.value;
    const audio = () => state(`(() => { const s = []; for (const id in AL.contexts) s.push(AL.contexts[id].audioCtx.state); return s.join(','); })()`);
    await page.goto(shipped + '/index.html?seed=7', { waitUntil: 'load' });
    const until = Date.now() + 120000;
    while (!(await state(`!!(window.Module && Module.swellRun && typeof AL !== 'undefined' && Object.keys(AL.contexts).length)`))) {
      if (Date.now() > until) throw new Error('the game did not start');
      await sleep(250);
    }
    const before = await audio();
    // A tap away from the buttons: a gesture, and nothing else.
    await page.touchscreen.tap(phone.width / 2, phone.height * 0.9);
    await sleep(500);
    const tapped = await audio();
    const hide = (h) => state(`(() => {
      Object.defineProperty(document, 'hidden', { configurable: true, get: () => ${h} });
      Object.defineProperty(document, 'visibilityState', { configurable: true, get: () => '${h ? 'hidden' : 'visible'}' });
      document.dispatchEvent(new Event('visibilitychange')); })()`);
    await hide(true);
    await sleep(500);
    const hidden = await audio();
    await hide(false);
    await sleep(500);
    const shown = await audio();
    const audioWarnings = warnings.filter((w) => /audio|autoplay|gesture/i.test(w));
    check('sound: suspended before any gesture', before === 'suspended', before);
    check('sound: running after the first tap, with no warning',
          tapped === 'running' && audioWarnings.length === 0, `${tapped}; ${audioWarnings.join(' | ')}`);
    check('sound: suspended while the page is hidden, running again when it shows',
          hidden === 'suspended' && shown === 'running', `${hidden}, then ${shown}`);
  } finally {
    await quiet.close();
  }
}

// An object whose destroy is asked for in a frame is still drawn in that frame, and gone from
// the next: the page draws in the engine's drawing step, before the frame's destroys, as the
// desktop does. The object covers the screen in magenta.
async function destroyedObjectIsDrawnInItsFrame(browser) {
  const page = await open(browser, shipped + '/index.html?seed=3');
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

// The steps, each on its own: one that fails is reported and the next still runs.
async function run(name, step) {
  if (only.length && !only.includes(name)) return;
  try {
    await step();
  } catch (e) {
    failed++;
    console.log(`FAIL ${name}: ${e.message}`);
  }
}

const browser = await launch(['--autoplay-policy=no-user-gesture-required']);
try {
  for (const [name, step] of [['play', playAndKeep],
                              ['destroy', destroyedObjectIsDrawnInItsFrame],
                              ['switches', switchesOnTestPageOnly],
                              ['failures', startFailures],
                              ['transfer', coldStartTransfer],
                              ['deploys', deploys]])
    await run(name, () => step(browser));
} finally {
  await browser.close();
}
await run('sound', soundAsBrowsersExpect);
console.log(`${passed} passed, ${failed} failed`);
process.exit(failed === 0 ? 0 : 1);
