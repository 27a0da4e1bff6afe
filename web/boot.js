// The game's start: its files only ever as one build. build.json names the build and each
// file's size and digest; the code and the packed assets are downloaded here (the progress bar
// counts both), checked against it, and only then handed to swell.js, whose first line carries
// the same build id. Files that do not belong together (a deploy half done, a stale copy on the
// way) are dropped everywhere and fetched again once; what cannot be fetched says what and why.
'use strict';

(function () {
  var base = Module.swellBase || '';
  var REPAIR = 'swell-repair';
  var repairing = sessionStorage.getItem(REPAIR) !== null;

  function fail(kind, message) { Module.swellFail(kind, message); throw new Error(message); }

  function httpReason(response) {
    return 'HTTP ' + response.status + (response.statusText ? ' ' + response.statusText : '');
  }

  function unreachable(name, err) {
    if (navigator.onLine === false)
      return fail('offline', 'No network: ' + name + ' could not be downloaded (this device is offline).');
    return fail('network', name + ' could not be downloaded: the connection failed (' + err + ').');
  }

  // A fresh copy when a mix is being repaired: no stored answer on the way may be used.
  function get(name) {
    return fetch(base + name, repairing ? { cache: 'reload' } : {})
      .catch(function (err) { return unreachable(name, err); })
      .then(function (response) {
        if (!response.ok) fail('http', name + ' could not be downloaded: ' + httpReason(response) + '.');
        return response;
      });
  }

  function download(name, size) {
    return get(name).then(function (response) {
      if (!response.body || !response.body.getReader) return response.arrayBuffer();
      var reader = response.body.getReader();
      var parts = [];
      var loaded = 0;
      Module.swellProgress(name, 0, size);
      function pump() {
        return reader.read().then(function (step) {
          if (step.done) {
            var whole = new Uint8Array(loaded);
            var at = 0;
            parts.forEach(function (p) { whole.set(p, at); at += p.length; });
            return whole.buffer;
          }
          parts.push(step.value);
          loaded += step.value.length;
          Module.swellProgress(name, Math.min(loaded, size), size);
          return pump();
        }, function (err) { return unreachable(name, err); });
      }
      return pump();
    });
  }

  function hex(buffer) {
    return Array.prototype.map.call(new Uint8Array(buffer), function (b) {
      return ('0' + b.toString(16)).slice(-2);
    }).join('');
  }

  // Size always; the digest where the browser offers one (secure contexts).
  function matches(bytes, expected) {
    if (bytes.byteLength !== expected.size) return Promise.resolve(false);
    if (!window.crypto || !crypto.subtle) return Promise.resolve(true);
    return crypto.subtle.digest('SHA-256', bytes).then(function (d) { return hex(d) === expected.sha256; });
  }

  // Drops every kept copy of the game's files and starts once more from the network. A second
  // mix in a row is reported instead of looped on.
  function repair(why) {
    if (repairing) {
      sessionStorage.removeItem(REPAIR);
      fail('mix', 'The game\'s files on the server do not belong together (' + why + '); try again after the update is complete.');
    }
    console.warn('files of two builds met (' + why + '): downloading the whole build again');
    sessionStorage.setItem(REPAIR, why);
    var drop = [];
    if (window.caches) drop.push(caches.keys().then(function (keys) {
      return Promise.all(keys.filter(function (k) { return k.indexOf('swell-') === 0; })
        .map(function (k) { return caches.delete(k); }));
    }));
    if (navigator.serviceWorker) drop.push(navigator.serviceWorker.getRegistrations().then(function (rs) {
      return Promise.all(rs.map(function (r) { return r.unregister(); }));
    }));
    return Promise.all(drop).catch(function () {}).then(function () {
      location.reload();
      return new Promise(function () {});  // the page goes
    });
  }

  function webgl2() {
    try {
      return !!document.createElement('canvas').getContext('webgl2');
    } catch (e) {
      return false;
    }
  }

  function start() {
    if (location.protocol === 'file:')
      fail('file', 'The game must be opened from a web server (http or https), not from a file on this device.');
    if (!window.WebAssembly)
      fail('wasm', 'This browser cannot run the game: it has no WebAssembly.');
    if (!webgl2())
      fail('webgl', 'This browser cannot draw the game: WebGL 2 is needed and is not available.');
    return (Module.swellUpdateFirst ? Module.swellUpdateFirst() : Promise.resolve())
      .then(function () { return get('build.json'); })
      .then(function (r) { return r.json(); })
      .then(function (build) {
        Module.swellBuild = build;
        return Promise.all([download('swell.wasm', build.files['swell.wasm'].size),
                            download('swell.data', build.files['swell.data'].size)])
          .then(function (got) {
            return Promise.all([matches(got[0], build.files['swell.wasm']),
                                matches(got[1], build.files['swell.data'])])
              .then(function (ok) {
                if (!ok[0]) return repair('swell.wasm is not of build ' + build.id);
                if (!ok[1]) return repair('swell.data is not of build ' + build.id);
                run(build, got[0], got[1]);
              });
          });
      });
  }

  function run(build, wasm, data) {
    Module.instantiateWasm = function (imports, done) {
      WebAssembly.instantiate(wasm, imports).then(function (r) { done(r.instance, r.module); },
        function (err) { Module.swellFail('wasm', 'This browser could not start the game\'s code: ' + err + '.'); });
      return {};
    };
    // swell.js asks for its packed assets by the size it was built with.
    Module.getPreloadedPackage = function (name, size) {
      if (Module.swellBuildId !== build.id) {
        repair('swell.js is of build ' + Module.swellBuildId + ', not ' + build.id);
        throw new Error('mixed build');
      }
      if (size !== data.byteLength) {
        repair('swell.js expects ' + size + ' bytes of data, not ' + data.byteLength);
        throw new Error('mixed build');
      }
      return data;
    };
    document.addEventListener('swell-started', function (e) {
      if (e.detail) sessionStorage.removeItem(REPAIR);
    });
    var script = document.createElement('script');
    script.src = base + 'swell.js';
    script.onerror = function () {
      fetch(base + 'swell.js', { method: 'HEAD' }).then(function (r) {
        Module.swellFail('http', 'swell.js could not be downloaded: ' + (r.ok ? 'it did not load' : httpReason(r)) + '.');
      }, function (err) {
        try { unreachable('swell.js', err); } catch (e) { /* shown */ }
      });
    };
    document.body.appendChild(script);
  }

  Module.swellBoot = function () {
    Promise.resolve().then(start).catch(function (err) {
      if (!Module.swellFailed) Module.swellFail('start', 'The game could not start: ' + err + '.');
    });
  };
})();
