#pragma once
// Item pages and description scripts shaped like the marketplace's, with {HOST} standing for the
// loopback server that serves them (it also serves the description script and the pictures).
#include <QString>

namespace itempages {

// Main picture, three detail pictures and a description script with two pictures.
inline const char kTypicalItem[] = R"(<!DOCTYPE html>
<html>
<head>
<meta http-equiv="Content-Type" content="text/html; charset=gbk" />
<title>2014春装新款 雪纺连衣裙-淘宝网</title>
<link rel="stylesheet" href="http://{HOST}/css/item.css" />
</head>
<body>
<div id="detail" class="tb-detail">
  <div class="tb-gallery">
    <div class="tb-booth tb-pic tb-s310">
      <a href="http://{HOST}/popup.htm" target="_blank"><img id="J_ImgBooth" src="http://{HOST}/bao/uploaded/i1/T1main.jpg_310x310.jpg" data-hasZoom="700" /></a>
    </div>
    <ul id="J_UlThumb" class="tb-thumb">
      <li class="tb-selected"><div class="tb-pic tb-s40"><a href="#"><img src="http://{HOST}/bao/uploaded/i1/T1d1.jpg_40x40.jpg" /></a></div></li>
      <li><div class="tb-pic tb-s40"><a href="#"><img src="http://{HOST}/bao/uploaded/i2/T1d2.jpg_40x40.jpg" /></a></div></li>
      <li><div class="tb-pic tb-s40"><a href="#"><img src="http://{HOST}/bao/uploaded/i3/T1d3.jpg_40x40.jpg" /></a></div></li>
    </ul>
  </div>
  <div class="tb-property">价格 <em class="tb-rmb">¥</em><strong>128.00</strong></div>
</div>
<script type="text/javascript">
var g_config = {"itemId":"12345678"};
g_config.dynamicScript("http://{HOST}/i1/12345678/desc.js?var=desc");
</script>
</body>
</html>
)";

inline const char kTypicalDescription[] = R"(var desc='<p><span style="font-size:14px">面料：雪纺</span></p><p><img align="absmiddle" src="http://{HOST}/imgextra/i1/desc1.jpg"><img align="absmiddle" src="http://{HOST}/imgextra/i2/desc2.gif"></p>';)";

// The picture paths of kTypicalItem in the order they are found, with their saved file names
// under the default naming (number, kind name, extension of the address).
struct SavedPicture
{
    const char *path;
    const char *fileName;
};
inline const SavedPicture kTypicalPictures[] = {
    {"/bao/uploaded/i1/T1main.jpg", "1主图.jpg"},
    {"/bao/uploaded/i1/T1d1.jpg", "2细节描述图.jpg"},
    {"/bao/uploaded/i2/T1d2.jpg", "3细节描述图.jpg"},
    {"/bao/uploaded/i3/T1d3.jpg", "4细节描述图.jpg"},
    {"/imgextra/i1/desc1.jpg", "5详细描述图.jpg"},
    {"/imgextra/i2/desc2.gif", "6详细描述图.gif"},
};

inline QString withHost(const char *page, const QString &host)
{
    return QString::fromUtf8(page).replace(QStringLiteral("{HOST}"), host);
}

} // namespace itempages
