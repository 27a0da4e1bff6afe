// The benchmark: index.html?bench=N plays a scripted race (the pilot steers, fixed 1/60 s
// steps) and reports, as window.swellBench, the work time of each of its N frames and the time
// from one frame to the next. The second holds what the browser does outside the game's frame
// (compositing the canvas, the GPU process's share of the drawing): it is the one to set beside
// the desktop's frame time.
'use strict';
(function () {
  var wanted = parseInt(new URLSearchParams(location.search).get('bench') || '0', 10);
  var times = [];
  var gaps = [];
  var last = 0;
  function summary(values) {
    var sorted = values.slice().sort(function (a, b) { return a - b; });
    var sum = values.reduce(function (a, b) { return a + b; }, 0);
    return {
      meanMs: sum / values.length,
      medianMs: sorted[Math.floor(sorted.length / 2)],
      p95Ms: sorted[Math.floor(sorted.length * 0.95)],
    };
  }
  Module.swellFrameDone = function (workMs) {
    if (!(wanted > 0) || times.length >= wanted) return;
    var now = performance.now();
    if (times.length > 0) gaps.push(now - last);
    last = now;
    times.push(workMs);
    if (times.length < wanted) return;
    var work = summary(times);
    window.swellBench = {
      frames: times.length,
      meanMs: work.meanMs,
      medianMs: work.medianMs,
      p95Ms: work.p95Ms,
      frameToFrame: gaps.length ? summary(gaps) : null,
      width: Module.canvas.width,
      height: Module.canvas.height,
    };
    console.log('bench: ' + JSON.stringify(window.swellBench));
  };
})();
