// How long the shipped page takes to start in headless Chromium with a phone's screen: from the
// navigation to the game's first frame, for a first visit and for the next one (from the
// service worker's copy), each RUNS times in a fresh browser profile, over the network as it is
// and held to 10 Mbit/s with 40 ms of latency. Prints one line per network.
//
//   node start-web.mjs PAGE_URL [RUNS]     (PAGE_URL: the shipped page's index.html, served
//                                           by scripts/serve_web.py; RUNS default 3)
import { main, phone } from './web-browser.mjs';

const [, , url, runs = '3'] = process.argv;
const slow = { offline: false, latency: 40, downloadThroughput: 10e6 / 8, uploadThroughput: 10e6 / 8 };

// Milliseconds to the first frame of a first visit and of the visit after it.
async function visits(browser, network) {
  const context = await browser.createBrowserContext();
  const page = await context.newPage();
  await page.emulate({ viewport: phone });
  const cdp = await page.target().createCDPSession();
  await cdp.send('Network.enable');
  if (network) await cdp.send('Network.emulateNetworkConditions', network);
  const times = [];
  for (let visit = 0; visit < 2; visit++) {
    const start = Date.now();
    await page.goto(url, { waitUntil: 'load' });
    await page.waitForFunction(() => window.Module && Module.swellRun &&
      JSON.parse(UTF8ToString(Module._swell_report(Module.swellRun))).game_seconds > 0,
      { timeout: 120000, polling: 20 });
    times.push(Date.now() - start);
    // The second visit is the worker's once it has the build.
    if (visit === 0) await page.waitForFunction(() => !!navigator.serviceWorker.controller, { timeout: 60000 });
  }
  await context.close();
  return times;
}

await main('start-web', async (browser) => {
  for (const [name, network] of [['as it is', null], ['10 Mbit/s, 40 ms', slow]]) {
    const all = [];
    for (let i = 0; i < Number(runs); i++) all.push(await visits(browser, network));
    console.log(`${name}: first visit ${all.map((t) => t[0]).join(', ')} ms; ` +
                `from the worker's copy ${all.map((t) => t[1]).join(', ')} ms`);
  }
});
