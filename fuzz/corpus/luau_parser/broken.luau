local x = 
if then end end
function (