#pragma once
// The marketplace's fixed addresses and host names. Code that reads marketplace pages takes the
// host names as parameters (defaulting to these), so tests can point it at loopback servers.

namespace gleanshot::marketplace {

// The page the embedded browser opens first.
inline constexpr char kHomePage[] = "http://www.taobao.com/";

// The shop address the download view's address box starts with.
inline constexpr char kDefaultShopAddress[] = "http://shop.taobao.com/";

// The server of item description scripts, as written inside
// g_config.dynamicScript("http://<host>/...") on an item page.
inline constexpr char kDescriptionHost[] = "dsc.taobaocdn.com";

} // namespace gleanshot::marketplace
