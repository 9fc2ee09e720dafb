/*
 * Builds the cartaporte31:CartaPorte element from a selection. The header attributes come from its
 * TCartaPorte, followed by the locations, the goods with their transported quantities, the truck
 * with its insurance and trailers, and one transport figure. The selection's cartaPorte must point
 * to a record, since it is dereferenced directly. International shipment, hazardous material and
 * the ISTMO registry are each decided by comparing the record's value with "No", so an empty value
 * counts as yes. Optional text attributes go through setIfFilled and are left out when empty;
 * required ones are always written.
 */
#include "cfdi/Complementos.h"

#include "records/CartaPorte.h"
#include "records/Seleccion.h"
#include "storage/Global.h"

namespace {
const QString kNo = QStringLiteral("No");

// An empty value leaves the attribute out entirely, so the chain adds no "|" for it when the chain
// treats it as optional.
void setIfFilled(TXmlElement &e, const QString &name, const QString &value) {
    if (!value.isEmpty())
        e.setAttribute(name, value);
}

// Estado, Pais and CodigoPostal are always set, even when blank, matching the three values the
// chain always writes for an address; Localidad and Referencia are never written here.
void setDomicilio(TXmlElement &d, const QString &calle, const QString &numeroExterior, const QString &numeroInterior,
                  const QString &colonia, const QString &municipio, const QString &estado, const QString &pais,
                  const QString &codigoPostal) {
    setIfFilled(d, QStringLiteral("Calle"), calle);
    setIfFilled(d, QStringLiteral("NumeroExterior"), numeroExterior);
    setIfFilled(d, QStringLiteral("NumeroInterior"), numeroInterior);
    setIfFilled(d, QStringLiteral("Colonia"), colonia);
    setIfFilled(d, QStringLiteral("Municipio"), municipio);
    d.setAttribute(QStringLiteral("Estado"), estado);
    d.setAttribute(QStringLiteral("Pais"), pais);
    d.setAttribute(QStringLiteral("CodigoPostal"), codigoPostal);
}
} // namespace

std::unique_ptr<TXmlElement> BuildCartaPorteNode(const TSeleccion &seleccion) {
    const TCartaPorte &cp = *seleccion.cartaPorte;
    // Any value other than exactly "No", including an empty one, marks the shipment as
    // international.
    const bool internacional = cp.transpInternac != kNo;

    auto root = std::make_unique<TXmlElement>(QStringLiteral("cartaporte31:CartaPorte"));
    // The order of setAttribute calls does not matter to the chain, which reads attributes by name
    // in its own order.
    root->setAttribute(QStringLiteral("Version"), cp.version);
    root->setAttribute(QStringLiteral("IdCCP"), cp.idCCP);
    root->setAttribute(QStringLiteral("TotalDistRec"), FormatGeneral(cp.totalDistRec));
    root->setAttribute(QStringLiteral("TranspInternac"), cp.transpInternac);
    if (internacional) {
        root->setAttribute(QStringLiteral("EntradaSalidaMerc"), cp.entradaSalidaMerc);
        root->setAttribute(QStringLiteral("PaisOrigenDestino"), cp.paisOrigenDestino);
        // ViaEntradaSalida is a fixed value, not read from the record.
        root->setAttribute(QStringLiteral("ViaEntradaSalida"), QStringLiteral("01"));
    }
    if (cp.registroIstmo != kNo) {
        // Written as the fixed text "Sí" whenever the record's value is not "No", whatever that
        // value is.
        root->setAttribute(QStringLiteral("RegistroISTMO"), QStringLiteral("Sí"));
        root->setAttribute(QStringLiteral("UbicacionPoloOrigen"), cp.ubicacionPoloOrigen);
        root->setAttribute(QStringLiteral("UbicacionPoloDestino"), cp.ubicacionPoloDestino);
    }

    // The container is added only for an international shipment with at least one regime, so it is
    // never written empty.
    if (internacional && !seleccion.regimenesAduaneros.isEmpty()) {
        TXmlElement &regimenes = root->appendChild(QStringLiteral("cartaporte31:RegimenesAduaneros"));
        for (const auto &r : seleccion.regimenesAduaneros)
            regimenes.appendChild(QStringLiteral("cartaporte31:RegimenAduaneroCCP"))
                .setAttribute(QStringLiteral("RegimenAduanero"), r->clave);
    }

    TXmlElement &ubicaciones = root->appendChild(QStringLiteral("cartaporte31:Ubicaciones"));
    for (const auto &u : seleccion.ubicaciones) {
        TXmlElement &e = ubicaciones.appendChild(QStringLiteral("cartaporte31:Ubicacion"));
        e.setAttribute(QStringLiteral("TipoUbicacion"), u->tipoUbicacion);
        setIfFilled(e, QStringLiteral("IDUbicacion"), u->idUbicacion);
        e.setAttribute(QStringLiteral("RFCRemitenteDestinatario"), u->rfcRemitenteDestinatario);
        setIfFilled(e, QStringLiteral("NombreRemitenteDestinatario"), u->nombreRemitenteDestinatario);
        e.setAttribute(QStringLiteral("FechaHoraSalidaLlegada"), u->fechaHoraSalidaLlegada);
        // Only a destination whose distance is above a default-constructed Money gets
        // DistanciaRecorrida; other location types never do.
        if (u->tipoUbicacion == QLatin1String("Destino") && u->distanciaRecorrida > Money())
            e.setAttribute(QStringLiteral("DistanciaRecorrida"), FormatGeneral(u->distanciaRecorrida));
        setDomicilio(e.appendChild(QStringLiteral("cartaporte31:Domicilio")), u->calle, u->numeroExterior,
                     u->numeroInterior, u->colonia, u->municipio, u->estado, u->pais, u->codigoPostal);
    }

    TXmlElement &mercancias = root->appendChild(QStringLiteral("cartaporte31:Mercancias"));
    mercancias.setAttribute(QStringLiteral("PesoBrutoTotal"), FormatGeneral(cp.pesoBrutoTotal));
    mercancias.setAttribute(QStringLiteral("UnidadPeso"), cp.unidadPeso);
    mercancias.setAttribute(QStringLiteral("NumTotalMercancias"), QString::number(cp.numTotalMercancias));
    for (const auto &m : seleccion.mercancias) {
        TXmlElement &e = mercancias.appendChild(QStringLiteral("cartaporte31:Mercancia"));
        e.setAttribute(QStringLiteral("BienesTransp"), m->bienesTransp);
        e.setAttribute(QStringLiteral("Descripcion"), m->descripcion);
        e.setAttribute(QStringLiteral("Cantidad"), FormatGeneral(m->cantidad));
        e.setAttribute(QStringLiteral("ClaveUnidad"), m->claveUnidad);
        setIfFilled(e, QStringLiteral("Unidad"), m->unidad);
        e.setAttribute(QStringLiteral("MaterialPeligroso"), m->materialPeligroso);
        // MaterialPeligroso is always written; its key and packaging are added only when that
        // value is not "No".
        if (m->materialPeligroso != kNo) {
            e.setAttribute(QStringLiteral("CveMaterialPeligroso"), m->cveMaterialPeligroso);
            e.setAttribute(QStringLiteral("Embalaje"), m->embalaje);
        }
        e.setAttribute(QStringLiteral("PesoEnKg"), FormatGeneral(m->pesoEnKg));
        if (internacional) {
            e.setAttribute(QStringLiteral("TipoMateria"), m->tipoMateria);
            setIfFilled(e, QStringLiteral("DescripcionMateria"), m->descripcionMateria);
        }
        // Every quantity row is scanned for each good, so n goods and q rows cost n × q
        // comparisons. A row whose idMercancia matches no good is never written.
        for (const auto &c : seleccion.cantidadesTransporta) {
            if (c->idMercancia != m->id)
                continue;
            TXmlElement &q = e.appendChild(QStringLiteral("cartaporte31:CantidadTransporta"));
            q.setAttribute(QStringLiteral("Cantidad"), FormatGeneral(c->cantidad));
            q.setAttribute(QStringLiteral("IDOrigen"), c->idOrigen);
            q.setAttribute(QStringLiteral("IDDestino"), c->idDestino);
        }
    }

    // Exactly one Autotransporte is always added, after all goods.
    TXmlElement &auto_ = mercancias.appendChild(QStringLiteral("cartaporte31:Autotransporte"));
    auto_.setAttribute(QStringLiteral("PermSCT"), cp.permSCT);
    auto_.setAttribute(QStringLiteral("NumPermisoSCT"), cp.numPermisoSCT);
    TXmlElement &vehiculo = auto_.appendChild(QStringLiteral("cartaporte31:IdentificacionVehicular"));
    vehiculo.setAttribute(QStringLiteral("ConfigVehicular"), cp.configVehicular);
    vehiculo.setAttribute(QStringLiteral("PesoBrutoVehicular"), FormatGeneral(cp.pesoBrutoVehicular));
    vehiculo.setAttribute(QStringLiteral("PlacaVM"), cp.placaVM);
    vehiculo.setAttribute(QStringLiteral("AnioModeloVM"), QString::number(cp.anioModeloVM));
    TXmlElement &seguros = auto_.appendChild(QStringLiteral("cartaporte31:Seguros"));
    seguros.setAttribute(QStringLiteral("AseguraRespCivil"), cp.aseguraRespCivil);
    seguros.setAttribute(QStringLiteral("PolizaRespCivil"), cp.polizaRespCivil);
    setIfFilled(seguros, QStringLiteral("AseguraMedAmbiente"), cp.aseguraMedAmbiente);
    setIfFilled(seguros, QStringLiteral("PolizaMedAmbiente"), cp.polizaMedAmbiente);
    // Zero, one or two trailers: each slot is written only when its subtype is filled, and its
    // plate is written even when empty. Example: with only subTipoRem2 filled, one Remolque
    // carries subTipoRem2 and placa2.
    if (!cp.subTipoRem.isEmpty() || !cp.subTipoRem2.isEmpty()) {
        TXmlElement &remolques = auto_.appendChild(QStringLiteral("cartaporte31:Remolques"));
        auto add = [&remolques](const QString &subTipo, const QString &placa) {
            TXmlElement &r = remolques.appendChild(QStringLiteral("cartaporte31:Remolque"));
            r.setAttribute(QStringLiteral("SubTipoRem"), subTipo);
            r.setAttribute(QStringLiteral("Placa"), placa);
        };
        if (!cp.subTipoRem.isEmpty())
            add(cp.subTipoRem, cp.placa);
        if (!cp.subTipoRem2.isEmpty())
            add(cp.subTipoRem2, cp.placa2);
    }

    // A single figure inside a FiguraTransporte created here; its address element is always
    // present.
    TXmlElement &figura = root->appendChild(QStringLiteral("cartaporte31:FiguraTransporte"))
                              .appendChild(QStringLiteral("cartaporte31:TiposFigura"));
    figura.setAttribute(QStringLiteral("TipoFigura"), cp.tipoFigura);
    setIfFilled(figura, QStringLiteral("RFCFigura"), cp.rfcFigura);
    setIfFilled(figura, QStringLiteral("NumLicencia"), cp.numLicencia);
    figura.setAttribute(QStringLiteral("NombreFigura"), cp.nombreFigura);
    setDomicilio(figura.appendChild(QStringLiteral("cartaporte31:Domicilio")), cp.calleFigura, cp.numeroExteriorFigura,
                 cp.numeroInteriorFigura, cp.coloniaFigura, cp.municipioFigura, cp.estadoFigura, cp.paisFigura,
                 cp.codigoPostalFigura);
    // The caller owns the returned tree and its children.
    return root;
}
