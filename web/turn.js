// A phone held sideways sees the portrait game small between bars: ask for it to be turned.
// Only on touch screens; a desktop window of any shape just keeps its letterbox.
(function () {
  'use strict';
  const hint = document.createElement('div');
  hint.id = 'turn-hint';
  hint.setAttribute('role', 'status');
  hint.innerHTML = '<div class="turn-phone" aria-hidden="true"></div><p>Turn your phone upright to play</p>';
  const style = document.createElement('style');
  style.textContent =
    '#turn-hint { position: fixed; inset: 0; display: none; flex-direction: column; align-items: center;' +
    ' justify-content: center; gap: 18px; background: rgba(10, 14, 24, 0.86); color: #fff;' +
    ' font: bold 22px sans-serif; text-align: center; z-index: 10; pointer-events: none; }' +
    '#turn-hint p { margin: 0 24px; text-shadow: 0 2px 0 #000; }' +
    '#turn-hint .turn-phone { width: 44px; height: 76px; border: 5px solid #fff; border-radius: 10px;' +
    ' animation: turn-phone 1.6s ease-in-out infinite; }' +
    '@keyframes turn-phone { 0%, 30% { transform: rotate(-90deg); } 60%, 100% { transform: rotate(0deg); } }';
  const sideways = window.matchMedia('(orientation: landscape) and (pointer: coarse)');
  function update() {
    hint.style.display = sideways.matches ? 'flex' : 'none';
  }
  function install() {
    document.head.appendChild(style);
    document.body.appendChild(hint);
    update();
    if (sideways.addEventListener) sideways.addEventListener('change', update);
    else sideways.addListener(update);
  }
  if (document.body) install();
  else document.addEventListener('DOMContentLoaded', install);
})();
