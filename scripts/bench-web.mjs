// One run of the benchmark page in headless Chromium (software WebGL) with a phone's screen:
// opens the test-and-bench page, PAGE_URL/index.html?bench=N&..., waits for the page's frame
// times and prints them as one line of JSON.
//
//   node bench-web.mjs PAGE_URL FRAMES MSAA
import { main, phone } from './web-browser.mjs';

const [, , baseUrl, frames, msaa] = process.argv;
await main('bench page', async (browser) => {
  const page = await browser.newPage();
  await page.emulate({
    viewport: phone,
    userAgent: 'Mozilla/5.0 (Linux; Android 14) AppleWebKit/537.36 Chrome/120 Mobile Safari/537.36',
  });
  await page.goto(`${baseUrl}/index.html?bench=${frames}&msaa=${msaa}&seed=7&level=1`,
                  { waitUntil: 'load' });
  const handle = await page.waitForFunction(() => window.swellBench, { timeout: 0, polling: 500 });
  console.log(JSON.stringify(await handle.jsonValue()));
});
