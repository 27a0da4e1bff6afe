// The page around the game: loading, sound start, the text field's stand-in, offline install.
'use strict';

var Module = {
  canvas: document.getElementById('canvas'),
  print: function (text) { console.log(text); },
  printErr: function (text) { console.warn(text); },
  setStatus: function (text) {
    var status = document.getElementById('status');
    if (status) status.textContent = text;
  },
  swellStarted: function (ok) {
    var status = document.getElementById('status');
    if (ok) status.remove();
    else status.textContent = 'This browser cannot run the game (WebGL 2 is needed).';
    document.dispatchEvent(new CustomEvent('swell-started', { detail: ok }));
  },
};

// Browsers let sound start only inside a gesture: the first touch or click resumes it.
Module.swellResumeAudio = function () {
  if (typeof AL === 'undefined' || !AL.contexts) return;
  for (var id in AL.contexts) {
    var ctx = AL.contexts[id] && AL.contexts[id].audioCtx;
    if (ctx && ctx.state === 'suspended') ctx.resume();
  }
};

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

// Offline start after the first load; needs a secure context (https or localhost).
if ('serviceWorker' in navigator && window.isSecureContext) {
  window.addEventListener('load', function () {
    navigator.serviceWorker.register('sw.js').catch(function (err) {
      console.warn('no offline install: ' + err);
    });
  });
}
