/*
 * Turns a parsed CFDI tree into its original chain. CadenaOriginalFromXml parses the bytes, checks
 * the root and hands it to a Cadena. The Cadena's walker methods visit attributes and child
 * elements in a fixed order and append each value, through AppendCadenaValue, to the one text
 * member they share. Within a walker, req and opt decide whether a missing attribute still leaves
 * its separator, and each picks children by element name in document order. BuildCadenaOriginal
 * wraps this for files in the data folder; BuildCadenaCartaPorte runs the Carta Porte walker
 * alone.
 */
#include "cfdi/CadenaOriginal.h"

#include <QFile>
#include <QSaveFile>
#include <initializer_list>

#include "cfdi/XmlDocument.h"
#include "storage/Global.h"

namespace {
bool isXmlSpace(QChar c) {
    // Only these four XML whitespace characters count; other spaces, such as a no-break space,
    // stay as ordinary text.
    const char16_t u = c.unicode();
    return u == u' ' || u == u'\t' || u == u'\n' || u == u'\r';
}

// Walks the elements the way the transformation's templates do.
class Cadena {
public:
    // The chain built so far; walkers only append to it, so the order of calls is the order of
    // values in the chain.
    QString text;

    // A required value adds its "|" even when the attribute is missing; an optional one only when present.
    void req(const TXmlElement &e, QStringView name) {
        const QString *value = e.findAttribute(name);
        // A missing attribute is passed as an empty string, so AppendCadenaValue adds a lone "|".
        // For a missing Serie, req would give "|" while opt gives nothing.
        AppendCadenaValue(text, value ? *value : QString());
    }
    void opt(const TXmlElement &e, QStringView name) {
        if (const QString *value = e.findAttribute(name))
            AppendCadenaValue(text, *value);
    }
    void reqs(const TXmlElement &e, std::initializer_list<QStringView> names) {
        // Values follow the order of this list, not the order of the attributes in the XML.
        for (QStringView n : names)
            req(e, n);
    }
    void opts(const TXmlElement &e, std::initializer_list<QStringView> names) {
        for (QStringView n : names)
            opt(e, n);
    }

    // Compares the full qualified name, prefix included, with an exact string match, so a child
    // with another prefix is not seen. It looks only at direct children, in document order.
    template <typename F> static void each(const TXmlElement &parent, const QString &name, F &&f) {
        for (const auto &child : parent.children())
            if (child->name() == name)
                f(*child);
    }
    // Every grandchild `leaf` under every child `middle` (an XPath step middle/leaf).
    template <typename F>
    static void each(const TXmlElement &parent, const QString &middle, const QString &leaf, F &&f) {
        // Example: two cfdi:Conceptos holding two cfdi:Concepto each give four calls, all of the
        // first container's children first.
        each(parent, middle, [&](const TXmlElement &m) { each(m, leaf, f); });
    }

    void comprobante(const TXmlElement &c);
    void concepto(const TXmlElement &c);
    void impuestos(const TXmlElement &i);
    void vehiculoUsado(const TXmlElement &v);
    void pagos(const TXmlElement &p);
    void cartaPorte(const TXmlElement &cp);
    void domicilio(const TXmlElement &d);
};

void Cadena::comprobante(const TXmlElement &c) {
    req(c, u"Version");
    // Example: a document without Serie, Folio and FormaPago goes straight from Version to Fecha
    // and NoCertificado, with no empty "|" between them.
    opts(c, {u"Serie", u"Folio"});
    req(c, u"Fecha");
    opt(c, u"FormaPago");
    req(c, u"NoCertificado");
    opt(c, u"CondicionesDePago");
    req(c, u"SubTotal");
    opt(c, u"Descuento");
    req(c, u"Moneda");
    opt(c, u"TipoCambio");
    reqs(c, {u"Total", u"TipoDeComprobante", u"Exportacion"});
    opt(c, u"MetodoPago");
    req(c, u"LugarExpedicion");
    opt(c, u"Confirmacion");

    // Sections are walked in this fixed order, whatever their order in the document.
    each(c, QStringLiteral("cfdi:InformacionGlobal"), [this](const TXmlElement &g) {
        reqs(g, {u"Periodicidad", u"Meses", u"Año"});
    });
    each(c, QStringLiteral("cfdi:CfdiRelacionados"), [this](const TXmlElement &r) {
        req(r, u"TipoRelacion");
        each(r, QStringLiteral("cfdi:CfdiRelacionado"), [this](const TXmlElement &u) { req(u, u"UUID"); });
    });
    each(c, QStringLiteral("cfdi:Emisor"), [this](const TXmlElement &e) {
        reqs(e, {u"Rfc", u"Nombre", u"RegimenFiscal"});
        opt(e, u"FacAtrAdquirente");
    });
    each(c, QStringLiteral("cfdi:Receptor"), [this](const TXmlElement &r) {
        reqs(r, {u"Rfc", u"Nombre", u"DomicilioFiscalReceptor"});
        opts(r, {u"ResidenciaFiscal", u"NumRegIdTrib"});
        reqs(r, {u"RegimenFiscalReceptor", u"UsoCFDI"});
    });
    each(c, QStringLiteral("cfdi:Conceptos"), QStringLiteral("cfdi:Concepto"),
         [this](const TXmlElement &k) { concepto(k); });
    each(c, QStringLiteral("cfdi:Impuestos"), [this](const TXmlElement &i) { impuestos(i); });
    each(c, QStringLiteral("cfdi:Complemento"), [this](const TXmlElement &complemento) {
        // Unlike the sections above, complement children are taken in document order and chosen by
        // name; a child with any other name adds nothing.
        for (const auto &child : complemento.children()) {
            if (child->name() == QLatin1String("vehiculousado:VehiculoUsado"))
                vehiculoUsado(*child);
            else if (child->name() == QLatin1String("cartaporte31:CartaPorte"))
                text += BuildCadenaCartaPorte(*child);
            else if (child->name() == QLatin1String("pago20:Pagos"))
                pagos(*child);
        }
    });
}

void Cadena::concepto(const TXmlElement &k) {
    // Example: a line without NoIdentificacion and Unidad gives ClaveProdServ, Cantidad and
    // ClaveUnidad with no empty "|" between them.
    req(k, u"ClaveProdServ");
    opt(k, u"NoIdentificacion");
    reqs(k, {u"Cantidad", u"ClaveUnidad"});
    opt(k, u"Unidad");
    reqs(k, {u"Descripcion", u"ValorUnitario", u"Importe"});
    opt(k, u"Descuento");
    req(k, u"ObjetoImp");
    // Two separate passes, so the transfers of every cfdi:Impuestos child come before any of its
    // withholdings in the chain.
    each(k, QStringLiteral("cfdi:Impuestos"), [this](const TXmlElement &i) {
        each(i, QStringLiteral("cfdi:Traslados"), QStringLiteral("cfdi:Traslado"), [this](const TXmlElement &t) {
            reqs(t, {u"Base", u"Impuesto", u"TipoFactor"});
            opts(t, {u"TasaOCuota", u"Importe"});
        });
    });
    each(k, QStringLiteral("cfdi:Impuestos"), [this](const TXmlElement &i) {
        each(i, QStringLiteral("cfdi:Retenciones"), QStringLiteral("cfdi:Retencion"), [this](const TXmlElement &r) {
            reqs(r, {u"Base", u"Impuesto", u"TipoFactor", u"TasaOCuota", u"Importe"});
        });
    });
    // Customs entries and property accounts follow the taxes, each adding one required value per
    // element.
    each(k, QStringLiteral("cfdi:InformacionAduanera"), [this](const TXmlElement &a) { req(a, u"NumeroPedimento"); });
    each(k, QStringLiteral("cfdi:CuentaPredial"), [this](const TXmlElement &p) { req(p, u"Numero"); });
}

void Cadena::impuestos(const TXmlElement &i) {
    // At document level withholdings come first, then their total, then transfers and their total,
    // the reverse of a line's order. Withholdings here carry only Impuesto and Importe.
    each(i, QStringLiteral("cfdi:Retenciones"), QStringLiteral("cfdi:Retencion"), [this](const TXmlElement &r) {
        reqs(r, {u"Impuesto", u"Importe"});
    });
    opt(i, u"TotalImpuestosRetenidos");
    each(i, QStringLiteral("cfdi:Traslados"), QStringLiteral("cfdi:Traslado"), [this](const TXmlElement &t) {
        reqs(t, {u"Base", u"Impuesto", u"TipoFactor"});
        opts(t, {u"TasaOCuota", u"Importe"});
    });
    opt(i, u"TotalImpuestosTrasladados");
}

void Cadena::vehiculoUsado(const TXmlElement &v) {
    reqs(v, {u"Version", u"montoAdquisicion", u"montoEnajenacion", u"claveVehicular", u"marca", u"tipo", u"modelo"});
    opts(v, {u"numeroMotor", u"numeroSerie", u"NIV"});
    // Required after the three optional values, so a missing `valor` still leaves its "|".
    req(v, u"valor");
    each(v, QStringLiteral("vehiculousado:InformacionAduanera"), [this](const TXmlElement &a) {
        reqs(a, {u"numero", u"fecha"});
        opt(a, u"aduana");
    });
}

void Cadena::pagos(const TXmlElement &p) {
    req(p, u"Version");
    // The totals come before every Pago, whatever their order in the document.
    each(p, QStringLiteral("pago20:Totales"), [this](const TXmlElement &t) {
        opts(t, {u"TotalRetencionesIVA", u"TotalRetencionesISR", u"TotalRetencionesIEPS", u"TotalTrasladosBaseIVA16",
                 u"TotalTrasladosImpuestoIVA16", u"TotalTrasladosBaseIVA8", u"TotalTrasladosImpuestoIVA8",
                 u"TotalTrasladosBaseIVA0", u"TotalTrasladosImpuestoIVA0", u"TotalTrasladosBaseIVAExento"});
        req(t, u"MontoTotalPagos");
    });
    each(p, QStringLiteral("pago20:Pago"), [this](const TXmlElement &pago) {
        reqs(pago, {u"FechaPago", u"FormaDePagoP", u"MonedaP"});
        opt(pago, u"TipoCambioP");
        req(pago, u"Monto");
        opts(pago, {u"NumOperacion", u"RfcEmisorCtaOrd", u"NomBancoOrdExt", u"CtaOrdenante", u"RfcEmisorCtaBen",
                    u"CtaBeneficiario", u"TipoCadPago", u"CertPago", u"CadPago", u"SelloPago"});
        // Within a related document, two passes put the withholdings of all its ImpuestosDR before
        // all their transfers.
        each(pago, QStringLiteral("pago20:DoctoRelacionado"), [this](const TXmlElement &d) {
            req(d, u"IdDocumento");
            opts(d, {u"Serie", u"Folio"});
            req(d, u"MonedaDR");
            opt(d, u"EquivalenciaDR");
            reqs(d, {u"NumParcialidad", u"ImpSaldoAnt", u"ImpPagado", u"ImpSaldoInsoluto", u"ObjetoImpDR"});
            each(d, QStringLiteral("pago20:ImpuestosDR"), [this](const TXmlElement &i) {
                each(i, QStringLiteral("pago20:RetencionesDR"), QStringLiteral("pago20:RetencionDR"),
                     [this](const TXmlElement &r) {
                         reqs(r, {u"BaseDR", u"ImpuestoDR", u"TipoFactorDR", u"TasaOCuotaDR", u"ImporteDR"});
                     });
            });
            each(d, QStringLiteral("pago20:ImpuestosDR"), [this](const TXmlElement &i) {
                each(i, QStringLiteral("pago20:TrasladosDR"), QStringLiteral("pago20:TrasladoDR"),
                     [this](const TXmlElement &t) {
                         reqs(t, {u"BaseDR", u"ImpuestoDR", u"TipoFactorDR"});
                         opts(t, {u"TasaOCuotaDR", u"ImporteDR"});
                     });
            });
        });
        // One pass per ImpuestosP element: its withholdings, then its transfers.
        each(pago, QStringLiteral("pago20:ImpuestosP"), [this](const TXmlElement &i) {
            each(i, QStringLiteral("pago20:RetencionesP"), QStringLiteral("pago20:RetencionP"),
                 [this](const TXmlElement &r) {
                     reqs(r, {u"ImpuestoP", u"ImporteP"});
                 });
            each(i, QStringLiteral("pago20:TrasladosP"), QStringLiteral("pago20:TrasladoP"),
                 [this](const TXmlElement &t) {
                     reqs(t, {u"BaseP", u"ImpuestoP", u"TipoFactorP"});
                     opts(t, {u"TasaOCuotaP", u"ImporteP"});
                 });
        });
    });
}

// Estado, Pais and CodigoPostal always leave a "|" even when absent; the seven before them only
// when present.
void Cadena::domicilio(const TXmlElement &d) {
    opts(d, {u"Calle", u"NumeroExterior", u"NumeroInterior", u"Colonia", u"Localidad", u"Referencia", u"Municipio"});
    reqs(d, {u"Estado", u"Pais", u"CodigoPostal"});
}

void Cadena::cartaPorte(const TXmlElement &cp) {
    reqs(cp, {u"Version", u"IdCCP", u"TranspInternac"});
    opts(cp, {u"EntradaSalidaMerc", u"PaisOrigenDestino", u"ViaEntradaSalida", u"TotalDistRec", u"RegistroISTMO",
              u"UbicacionPoloOrigen", u"UbicacionPoloDestino"});
    each(cp, QStringLiteral("cartaporte31:RegimenesAduaneros"), QStringLiteral("cartaporte31:RegimenAduaneroCCP"),
         [this](const TXmlElement &r) { req(r, u"RegimenAduanero"); });
    each(cp, QStringLiteral("cartaporte31:Ubicaciones"), QStringLiteral("cartaporte31:Ubicacion"),
         [this](const TXmlElement &u) {
             req(u, u"TipoUbicacion");
             opt(u, u"IDUbicacion");
             req(u, u"RFCRemitenteDestinatario");
             opts(u, {u"NombreRemitenteDestinatario", u"NumRegIdTrib", u"ResidenciaFiscal", u"NumEstacion",
                      u"NombreEstacion", u"NavegacionTrafico"});
             req(u, u"FechaHoraSalidaLlegada");
             opts(u, {u"TipoEstacion", u"DistanciaRecorrida"});
             // Each location's address follows that location's own values, before the next
             // location starts.
             each(u, QStringLiteral("cartaporte31:Domicilio"), [this](const TXmlElement &d) { domicilio(d); });
         });
    each(cp, QStringLiteral("cartaporte31:Mercancias"), [this](const TXmlElement &m) {
        reqs(m, {u"PesoBrutoTotal", u"UnidadPeso"});
        opt(m, u"PesoNetoTotal");
        req(m, u"NumTotalMercancias");
        opts(m, {u"CargoPorTasacion", u"LogisticaInversaRecoleccionDevolucion"});
        each(m, QStringLiteral("cartaporte31:Mercancia"), [this](const TXmlElement &g) {
            req(g, u"BienesTransp");
            opt(g, u"ClaveSTCC");
            reqs(g, {u"Descripcion", u"Cantidad", u"ClaveUnidad"});
            opts(g, {u"Unidad",
                     u"Dimensiones",
                     u"MaterialPeligroso",
                     u"CveMaterialPeligroso",
                     u"Embalaje",
                     u"DescripEmbalaje",
                     u"SectorCOFEPRIS",
                     u"NombreIngredienteActivo",
                     u"NomQuimico",
                     u"DenominacionGenericaProd",
                     u"DenominacionDistintivaProd",
                     u"Fabricante",
                     u"FechaCaducidad",
                     u"LoteMedicamento",
                     u"FormaFarmaceutica",
                     u"CondicionesEspTransp",
                     u"RegistroSanitarioFolioAutorizacion",
                     u"PermisoImportacion",
                     u"FolioImpoVUCEM",
                     u"NumCAS",
                     u"RazonSocialEmpImp",
                     u"NumRegSanPlagCOFEPRIS",
                     u"DatosFabricante",
                     u"DatosFormulador",
                     u"DatosMaquilador",
                     u"UsoAutorizado"});
            req(g, u"PesoEnKg");
            opts(g, {u"ValorMercancia", u"Moneda", u"FraccionArancelaria", u"UUIDComercioExt", u"TipoMateria",
                     u"DescripcionMateria"});
            each(g, QStringLiteral("cartaporte31:CantidadTransporta"), [this](const TXmlElement &q) {
                reqs(q, {u"Cantidad", u"IDOrigen", u"IDDestino"});
                opt(q, u"CvesTransporte");
            });
        });
        // The truck data follows all goods of the same Mercancias element.
        each(m, QStringLiteral("cartaporte31:Autotransporte"), [this](const TXmlElement &a) {
            reqs(a, {u"PermSCT", u"NumPermisoSCT"});
            each(a, QStringLiteral("cartaporte31:IdentificacionVehicular"), [this](const TXmlElement &v) {
                reqs(v, {u"ConfigVehicular", u"PesoBrutoVehicular", u"PlacaVM", u"AnioModeloVM"});
            });
            each(a, QStringLiteral("cartaporte31:Seguros"), [this](const TXmlElement &s) {
                reqs(s, {u"AseguraRespCivil", u"PolizaRespCivil"});
                opts(s, {u"AseguraMedAmbiente", u"PolizaMedAmbiente", u"AseguraCarga", u"PolizaCarga", u"PrimaSeguro"});
            });
            each(a, QStringLiteral("cartaporte31:Remolques"), QStringLiteral("cartaporte31:Remolque"),
                 [this](const TXmlElement &r) {
                     reqs(r, {u"SubTipoRem", u"Placa"});
                 });
        });
    });
    // Figures come last, after all goods and truck data.
    each(cp, QStringLiteral("cartaporte31:FiguraTransporte"), QStringLiteral("cartaporte31:TiposFigura"),
         [this](const TXmlElement &f) {
             req(f, u"TipoFigura");
             opts(f, {u"RFCFigura", u"NumLicencia"});
             req(f, u"NombreFigura");
             opts(f, {u"NumRegIdTribFigura", u"ResidenciaFiscalFigura"});
             each(f, QStringLiteral("cartaporte31:PartesTransporte"),
                  [this](const TXmlElement &p) { req(p, u"ParteTransporte"); });
             each(f, QStringLiteral("cartaporte31:Domicilio"), [this](const TXmlElement &d) { domicilio(d); });
         });
}
} // namespace

// Leading blanks are dropped because pendingBlank is set only once `out` holds text. Trailing
// blanks are dropped because a pending blank is written only before the next non-blank. Example: "
// a \n b  " gives "a b"; a value made only of blanks gives an empty string.
QString NormalizeSpace(const QString &value) {
    QString out;
    out.reserve(value.size());
    bool pendingBlank = false;
    for (const QChar c : value) {
        if (isXmlSpace(c)) {
            pendingBlank = !out.isEmpty();
            continue;
        }
        if (pendingBlank) {
            out += QLatin1Char(' ');
            pendingBlank = false;
        }
        out += c;
    }
    return out;
}

// The scan below lets the usual value be appended as is, without building a normalized copy.
void AppendCadenaValue(QString &chain, const QString &value) {
    chain += QLatin1Char('|');
    // Most values need no change: no blank at either end and only single blanks inside.
    bool clean = value.isEmpty() || (!isXmlSpace(value.front()) && !isXmlSpace(value.back()));
    // Starts at 1 because the first character was checked above, and each later character is
    // compared with the one before it. Example: "A  B" fails at its second blank and "A\tB" at its
    // tab, and both are appended as "A B"; "A B" passes and is appended unchanged.
    for (qsizetype i = 1; clean && i < value.size(); ++i) {
        const QChar c = value[i];
        if (isXmlSpace(c) && (c != QLatin1Char(' ') || value[i - 1] == QLatin1Char(' ')))
            clean = false;
    }
    chain += clean ? value : NormalizeSpace(value);
}

QString BuildCadenaCartaPorte(const TXmlElement &cartaPorte) {
    Cadena c;
    c.cartaPorte(cartaPorte);
    return c.text;
}

QString CadenaOriginalFromXml(const QByteArray &xml, QString *error) {
    QString parseError;
    const auto root = ParseXmlDocument(xml, &parseError);
    // A document that parses but has another root gets its own message; a parse failure passes on
    // the parser's message.
    if (!root || root->name() != QLatin1String("cfdi:Comprobante")) {
        if (error)
            *error = root ? QStringLiteral("el documento no es un cfdi:Comprobante") : parseError;
        return QString();
    }
    Cadena c;
    // Only a capacity hint; the chain's content does not depend on it.
    c.text.reserve(xml.size() / 3);
    // This "|" and the one req adds before Version make the opening "||"; after the last value's
    // own "|X", the closing "||" gives "|X||".
    c.text += QLatin1Char('|');
    c.comprobante(*root);
    c.text += QLatin1String("||");
    return c.text;
}

QString BuildCadenaOriginal() {
    QFile in(DataFile(QStringLiteral("factura40_sin_timbrar.xml")));
    if (!in.open(QIODevice::ReadOnly))
        return QStringLiteral("ERROR: no se pudo leer ") + in.fileName();
    QString error;
    const QString chain = CadenaOriginalFromXml(in.readAll(), &error);
    // A successful chain always starts with "|", so an empty one can only mean failure.
    if (chain.isEmpty())
        return QStringLiteral("ERROR: el XML no se pudo leer: ") + error;
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
    // write leaves any earlier file as it was.
    QSaveFile out(DataFile(QStringLiteral("cadena_original.txt")));
    if (!out.open(QIODevice::WriteOnly) || out.write(chain.toUtf8()) < 0 || !out.commit())
        return QStringLiteral("ERROR: no se pudo escribir ") + out.fileName();
    return QString();
}
