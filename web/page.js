// The page around the game: its start (one build's files, checked, with a progress bar and a
// message with Retry for whatever failed), sound that follows the player's gestures and the
// page's visibility, the text field's stand-in, and the offline install with its updates.
'use strict';

var Module = {
  canvas: document.getElementById('canvas'),
  print: function (text) { console.log(text); },
  printErr: function (text) {
    // The engine's errors name what failed: they explain a failed start.
    var m = /\[(?:error|critical)\]\s*(.*)$/.exec(text);
    if (m) Module.swellErrors.push(m[1]);
    console.warn(text);
  },
  swellErrors: [],
  setStatus: function () {},  // the page draws its own progress
  onAbort: function (what) {
    if (!Module.swellRun) Module.swellFail('start', 'The game could not start: ' + what + '.');
  },
  // The address's switches the game reads (seed=N). The test page adds its own.
  swellSwitch: function (key) {
    return key === 'seed' ? new URLSearchParams(location.search).get(key) : null;
  },
  swellStarted: function (ok) {
    if (ok) {
      document.getElementById('status').remove();
    } else if (!Module.swellFailed) {
      var why = Module.swellErrors.length ? Module.swellErrors.slice(0, 3).join('; ')
                                          : 'it stopped while starting';
      Module.swellFail('start', 'The game could not start: ' + why + '.');
    }
    document.dispatchEvent(new CustomEvent('swell-started', { detail: ok }));
  },
};

// A failed start shows what failed, once, with a button that tries the start again.
Module.swellFail = function (kind, message) {
  if (Module.swellFailed) return;
  Module.swellFailed = { kind: kind, message: message };
  document.getElementById('status-text').textContent = message;
  document.getElementById('progress').hidden = true;
  var retry = document.getElementById('retry');
  retry.hidden = false;
  retry.onclick = function () { location.reload(); };
  console.warn('start failed (' + kind + '): ' + message);
};

(function () {
  var bar = document.getElementById('progress-bar');
  var downloads = {};
  Module.swellProgress = function (name, loaded, total) {
    downloads[name] = { loaded: loaded, total: total };
    var sum = 0, all = 0;
    for (var k in downloads) { sum += downloads[k].loaded; all += downloads[k].total; }
    var fraction = all > 0 ? Math.min(1, sum / all) : 0;
    bar.style.width = (100 * fraction).toFixed(1) + '%';
    Module.swellProgressShown = fraction;
  };
})();

// Browsers let sound start only inside a gesture that grants activation (touchend, click, a
// key, a mouse press; not touchstart), and a hidden page should not keep its audio running.
(function () {
  function contexts() {
    var list = [];
    if (typeof AL === 'undefined' || !AL.contexts) return list;
    for (var id in AL.contexts) {
      var ctx = AL.contexts[id] && AL.contexts[id].audioCtx;
      if (ctx) list.push(ctx);
    }
    return list;
  }
  var activation = navigator.userActivation;
  function wake() {
    if (document.hidden || (activation && !activation.isActive)) return;
    contexts().forEach(function (ctx) { if (ctx.state === 'suspended') ctx.resume(); });
  }
  Module.swellResumeAudio = wake;
  ['touchstart', 'touchend', 'mousedown', 'pointerup', 'click', 'keydown'].forEach(function (type) {
    window.addEventListener(type, wake, { capture: true, passive: true });
  });
  document.addEventListener('visibilitychange', function () {
    if (document.hidden) {
      contexts().forEach(function (ctx) { if (ctx.state === 'running') ctx.suspend(); });
    } else if (!activation || activation.hasBeenActive) {
      contexts().forEach(function (ctx) { if (ctx.state === 'suspended') ctx.resume(); });
    }
  });
})();

// The game's name field, stood in for by a real input so that a phone shows its keyboard.
(function () {
  var entry = document.getElementById('text-entry');
  var LOOP = function () { return Module.swellLoop || 0; };
  // The states the game reads (engine::web::TextEntry).
  var TYPING = 0, FOCUSED = 1, DONE = 2;
  var send = function (state) {
    if (!LOOP()) return;
    var text = entry.value;
    var bytes = lengthBytesUTF8(text) + 1;
    var ptr = _malloc(bytes);
    stringToUTF8(text, ptr, bytes);
    Module._swell_text_entered(LOOP(), ptr, state);
    _free(ptr);
  };
  Module.swellPlaceEntry = function (x, y, w, h, text) {
    entry.style.display = 'block';
    entry.style.left = x + 'px';
    entry.style.top = y + 'px';
    entry.style.width = w + 'px';
    entry.style.height = h + 'px';
    if (document.activeElement !== entry && entry.value !== text) entry.value = text;
  };
  Module.swellHideEntry = function () {
    entry.blur();
    entry.style.display = 'none';
  };
  entry.addEventListener('focus', function () { send(FOCUSED); });
  entry.addEventListener('input', function () { send(TYPING); });
  entry.addEventListener('blur', function () { send(DONE); });
  entry.addEventListener('keydown', function (e) {
    e.stopPropagation();  // typed keys are the field's, not the game's shortcuts
    if (e.key === 'Enter') entry.blur();
  });
  entry.addEventListener('keyup', function (e) { e.stopPropagation(); });
})();

// What a portal's script may call: swell.pause() shows the game's pause card (as its pause
// button does; nothing happens on the start and result screens, where nothing runs),
// swell.resume() goes on from it, swell.paused() says whether the game is paused.
window.swell = {
  pause: function () { if (Module.swellLoop) Module._swell_pause(Module.swellLoop, 1); },
  resume: function () { if (Module.swellLoop) Module._swell_pause(Module.swellLoop, 0); },
  paused: function () { return !!Module.swellLoop && Module._swell_paused(Module.swellLoop) !== 0; },
};
