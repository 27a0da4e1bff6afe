// The benchmark: index.html?bench=N plays a scripted race (the pilot steers, fixed 1/60 s
// steps) and reports the work time of each of its N frames, as window.swellBench.
'use strict';
(function () {
  var wanted = parseInt(new URLSearchParams(location.search).get('bench') || '0', 10);
  var times = [];
  Module.swellFrameDone = function (workMs) {
    if (!(wanted > 0) || times.length >= wanted) return;
    times.push(workMs);
    if (times.length < wanted) return;
    var sorted = times.slice().sort(function (a, b) { return a - b; });
    var sum = times.reduce(function (a, b) { return a + b; }, 0);
    window.swellBench = {
      frames: times.length,
      meanMs: sum / times.length,
      medianMs: sorted[Math.floor(sorted.length / 2)],
      p95Ms: sorted[Math.floor(sorted.length * 0.95)],
      width: Module.canvas.width,
      height: Module.canvas.height,
    };
    console.log('bench: ' + JSON.stringify(window.swellBench));
  };
})();
