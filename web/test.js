// The test-and-bench page (build/web/test-page): the shipped game, the same files, with the
// address's switches that the shipped page leaves out (?level, ?autoplay, ?bench, ?msaa) and
// no offline install.
'use strict';
Module.swellTestPage = true;
Module.swellBase = '../page/';
Module.swellSwitch = function (key) { return new URLSearchParams(location.search).get(key); };
