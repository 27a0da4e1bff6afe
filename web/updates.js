// The offline install and its updates. The service worker keeps one build whole; a new build is
// downloaded whole by its own worker, which then waits. The page moves to it only where no
// play is lost: before the game starts (a reload or a new visit), or when the player taps
// "A new version is ready" on the start screen. Never during a countdown or a race.
'use strict';

(function () {
  if (Module.swellTestPage || !('serviceWorker' in navigator) || !window.isSecureContext) return;
  var sw = navigator.serviceWorker;
  var pending = null;  // an installed worker of a newer build

  function takeOver(worker) {
    return new Promise(function () {
      sw.addEventListener('controllerchange', function () { location.reload(); });
      worker.postMessage('take-over');
    });
  }

  // Before the game starts: a build that finished downloading takes over now.
  Module.swellUpdateFirst = function () {
    return sw.getRegistration().then(function (reg) {
      if (reg && reg.waiting && sw.controller) return takeOver(reg.waiting);
    }, function () {});
  };

  function watch(reg) {
    Module.swellRegistration = reg;
    // Asked at every start, so that a new build downloads behind this one and is there for the
    // next start (registering again alone does not look for one).
    reg.update().catch(function () {});
    var note = function () {
      if (reg.waiting && sw.controller) pending = reg.waiting;
    };
    note();
    reg.addEventListener('updatefound', function () {
      var worker = reg.installing;
      if (!worker) return;
      worker.addEventListener('statechange', function () {
        if (worker.state === 'installed') note();
      });
    });
    // A page left open for long still hears of a new build when it comes back into view.
    document.addEventListener('visibilitychange', function () {
      if (!document.hidden) reg.update().catch(function () {});
    });
  }

  function onStartScreen() {
    if (!Module.swellRun || !Module._swell_report) return false;
    var r = JSON.parse(UTF8ToString(Module._swell_report(Module.swellRun)));
    return r.shown.indexOf('Logo') >= 0 && r.shown.indexOf('CountDown') < 0 && !r.race_running;
  }

  var button = document.getElementById('update');
  button.addEventListener('click', function () {
    if (pending && onStartScreen()) takeOver(pending);
  });
  setInterval(function () {
    button.hidden = !(pending && onStartScreen());
  }, 1000);

  // Registered once the game runs, so that the worker's first download finds the files the
  // page has just fetched instead of racing it for them.
  document.addEventListener('swell-started', function (e) {
    if (!e.detail) return;
    sw.register('sw.js').then(watch, function (err) { console.warn('no offline install: ' + err); });
  });
})();
