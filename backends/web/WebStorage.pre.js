// Before the game starts: the writable folder is a folder of the browser's storage (IndexedDB),
// read in whole, so the profile a player built survives a reload. Without storage (a private
// window that refuses it) the game still plays, and says that progress will not be kept.
Module['preRun'] = Module['preRun'] || [];
Module['preRun'].push(function () {
  var folder = '/save';
  FS.mkdir(folder);
  try {
    FS.mount(IDBFS, {}, folder);
  } catch (e) {
    console.warn('[warning] no browser storage (' + e + '): progress will not survive a reload');
    return;
  }
  addRunDependency('gravok-save');
  FS.syncfs(true, function (err) {
    if (err) console.warn('[warning] the browser\'s storage could not be read (' + err + '): progress will not survive a reload');
    removeRunDependency('gravok-save');
  });
});
