vx.on('frame', function() while true do end end)
vx.spawn(function() while true do end end)
