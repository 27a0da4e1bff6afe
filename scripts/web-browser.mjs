// Headless Chromium as the browser scripts drive it: software WebGL, a phone's screen and touch,
// nothing of its own on the network. main(body) runs BODY with the browser, prints what failed
// under NAME, and exits 0 only when BODY finished.
import { createRequire } from 'node:module';

const require = createRequire(import.meta.url);
const puppeteer = require('puppeteer-core');

export const phone = { width: 390, height: 844, deviceScaleFactor: 3, isMobile: true, hasTouch: true };

export async function main(name, body) {
  const browser = await puppeteer.launch({
    executablePath: process.env.CHROMIUM || '/usr/bin/chromium',
    headless: 'new',
    args: ['--use-angle=swiftshader', '--enable-unsafe-swiftshader', '--disable-background-networking',
           '--disable-component-update', '--disable-sync', '--no-first-run',
           ...(process.getuid && process.getuid() === 0 ? ['--no-sandbox'] : [])],
  });
  let code = 1;
  try {
    await body(browser);
    code = 0;
  } catch (e) {
    console.error(`${name}: ${e.message}`);
  } finally {
    await browser.close();
  }
  process.exit(code);
}
