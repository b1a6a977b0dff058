// The catalogue of registered front-end types, in catalogue order (type_catalogue_list.hpp).
#include "bindings/type_catalogue.hpp"

#include "bindings/type_catalogue_list.hpp"

namespace veltra::desktop::bindings {

void register_catalogue_types(base::TypeCollection& collection) {
#define VELTRA_REGISTER_CATALOGUE_TYPE(kind_, type_) base::register_type_of<type_>(collection);
  VELTRA_DESKTOP_CATALOGUE(VELTRA_REGISTER_CATALOGUE_TYPE)
#undef VELTRA_REGISTER_CATALOGUE_TYPE
}

}  // namespace veltra::desktop::bindings
