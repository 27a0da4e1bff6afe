// The same seed gives the same numbers in the page as on the desktop: the draws of the table
// the desktop suite checks (tests/engine/core/random_draws.json), and seed 7's robots, names and
// looks, as the desktop dresses them (tests/app/robots-seed7.json).
import fs from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

const tests = path.join(path.dirname(fileURLToPath(import.meta.url)), '..');
const readJson = (...parts) => JSON.parse(fs.readFileSync(path.join(tests, ...parts), 'utf8'));

// open(query) gives a page whose game has started; check(what, ok, detail) counts a step.
export async function checkSameNumbers(open, check) {
  const page = await open('?seed=7');
  // The robots are dressed once the stage has loaded, in the game's first frames.
  await page.waitForFunction(
    () => JSON.parse(UTF8ToString(Module._swell_report(Module.swellRun))).game_seconds > 0.5,
    { timeout: 120000 });
  const table = readJson('engine', 'core', 'random_draws.json');
  for (const row of table.rows) {
    const request = JSON.stringify({ seed: row.seed, ints: table.ints, floats: table.floats });
    const got = await page.evaluate((q) => {
      const size = lengthBytesUTF8(q) + 1;
      const at = Module._malloc(size);
      stringToUTF8(q, at, size);
      const answer = JSON.parse(UTF8ToString(Module._swell_random_draws(at)));
      Module._free(at);
      return answer;
    }, request);
    const intsSame = JSON.stringify(got.ints) === JSON.stringify(row.ints);
    const floatsSame = got.floats.length === row.floats.length &&
      got.floats.every((v, i) => Math.fround(v) === Math.fround(row.floats[i]));
    check(`seed ${row.seed} draws the table's numbers`, intsSame && floatsSame,
          `ints ${JSON.stringify(got.ints)}, floats ${JSON.stringify(got.floats)}`);
  }

  const want = readJson('app', 'robots-seed7.json');
  const robots = await page.evaluate(
    () => JSON.parse(UTF8ToString(Module._swell_robots(Module.swellLoop))));
  const same = robots.length === want.length && want.every((w, i) => {
    const r = robots[i];
    return ['object', 'name', 'flag', 'board', 'hair'].every((k) => r[k] === w[k]) &&
      r.body.length === 4 && w.body.every((c, j) => Math.abs(r.body[j] - c) < 1e-6);
  });
  check('seed 7 dresses the robots as the desktop does', same, JSON.stringify(robots));
  await page.close();
}
