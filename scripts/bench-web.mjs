// One run of the benchmark page in headless Chromium (software WebGL) with a phone's screen:
// opens the test-and-bench page, PAGE_URL/index.html?bench=N&..., waits for the page's frame
// times and prints them as one line of JSON.
//
//   node bench-web.mjs PAGE_URL FRAMES MSAA
import { createRequire } from 'node:module';

const require = createRequire(import.meta.url);
const puppeteer = require('puppeteer-core');

const [, , baseUrl, frames, msaa] = process.argv;
const browser = await puppeteer.launch({
  executablePath: process.env.CHROMIUM || '/usr/bin/chromium',
  headless: 'new',
  args: ['--use-angle=swiftshader', '--enable-unsafe-swiftshader', '--disable-background-networking',
         '--disable-component-update', '--disable-sync', '--no-first-run',
         ...(process.getuid && process.getuid() === 0 ? ['--no-sandbox'] : [])],
});
let code = 1;
try {
  const page = await browser.newPage();
  await page.emulate({
    viewport: { width: 390, height: 844, deviceScaleFactor: 3, isMobile: true, hasTouch: true },
    userAgent: 'Mozilla/5.0 (Linux; Android 14) AppleWebKit/537.36 Chrome/120 Mobile Safari/537.36',
  });
  await page.goto(`${baseUrl}/index.html?bench=${frames}&msaa=${msaa}&seed=7&level=1`,
                  { waitUntil: 'load' });
  const handle = await page.waitForFunction(() => window.swellBench, { timeout: 0, polling: 500 });
  console.log(JSON.stringify(await handle.jsonValue()));
  code = 0;
} catch (e) {
  console.error('bench page: ' + e.message);
} finally {
  await browser.close();
}
process.exit(code);
