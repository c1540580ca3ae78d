#include "fiscal/UDocumentoMDFe.h"

#include "core/Currency.h"
#include "core/DataFolder.h"
#include "core/TextHelpers.h"
#include "core/UCatalogoConfig.h"
#include "core/UValidadores.h"
#include "fiscal/UDocumentoNFe.h"
#include "fiscal/uValidarChave.h"

#include <QFileInfo>
#include <QRandomGenerator>
#include <QStringList>

namespace {

void UDocumentoMDFe_Falha(QString *erro, const QString &motivo)
{
    if (erro) {
        *erro = motivo;
    }
}

bool UDocumentoMDFe_SoDigitos(const QString &t)
{
    return !t.isEmpty() && std::all_of(t.begin(), t.end(), [](QChar c) { return c.isDigit(); });
}

// An alphanumeric CNPJ (12 digits or capital letters, then two check digits) or a numeric one.
bool UDocumentoMDFe_CNPJValido(const QString &cnpj)
{
    return cnpj.size() == 14 && IsValidCNPJ(cnpj);
}

// Accents removed from every value (letters only: "&", "º" and "ª" stay as typed, escaped by
// the writer) but the QR code's address, which is sent exactly as built.
void UDocumentoMDFe_SemAcentos(TNoXML &no)
{
    if (no.Nome == QLatin1String("qrCodMDFe")) {
        return;
    }
    if (!no.Texto.isEmpty()) {
        no.Texto = RemoveAccents(no.Texto);
    }
    for (const auto &f : no.TodosFilhos()) {
        UDocumentoMDFe_SemAcentos(*f);
    }
}

QByteArray UDocumentoMDFe_Gravar(const TNoXML &raiz, bool removerAcentos)
{
    TOpcoesGravacaoXML o;
    if (!removerAcentos) {
        return GravarXML(raiz, o);
    }
    TNoXML copia = raiz;
    UDocumentoMDFe_SemAcentos(copia);
    return GravarXML(copia, o);
}

} // namespace

QString PastaSchemasMDFePadrao()
{
    return DataFolder() + QStringLiteral("schemas/mdfe/PL_MDFe_300a");
}

QString PastaSchemasMDFe(TConexao &conector)
{
    const QString configurada = CfgText(conector, Cfg::NFe_pastaSchemas).trimmed();
    if (!configurada.isEmpty() && QFileInfo::exists(configurada + QStringLiteral("/mdfe_v3.00.xsd"))) {
        return configurada;
    }
    return PastaSchemasMDFePadrao();
}

TNoXML TProtMDFe::No() const
{
    TNoXML p(QStringLiteral("protMDFe"));
    p.Atributo(QStringLiteral("versao"), versao);
    TNoXML &inf = p.Grupo(QStringLiteral("infProt"));
    if (!Id.isEmpty()) {
        inf.Atributo(QStringLiteral("Id"), Id);
    }
    inf.Campo(QStringLiteral("tpAmb"), tpAmb)
        .Campo(QStringLiteral("verAplic"), verAplic)
        .Campo(QStringLiteral("chMDFe"), chMDFe)
        .Campo(QStringLiteral("dhRecbto"), dhRecbto)
        .Campo(QStringLiteral("nProt"), nProt)
        .Campo(QStringLiteral("digVal"), digVal)
        .Campo(QStringLiteral("cStat"), cStat)
        .Campo(QStringLiteral("xMotivo"), xMotivo);
    return p;
}

TProtMDFe TProtMDFe::De(const TNoXML &protMDFe)
{
    TProtMDFe p;
    p.versao = protMDFe.ValorAtributo(QStringLiteral("versao"));
    const TNoXML *inf = protMDFe.Filho(QStringLiteral("infProt"));
    if (!inf) {
        return p;
    }
    p.Id = inf->ValorAtributo(QStringLiteral("Id"));
    p.tpAmb = inf->Valor(QStringLiteral("tpAmb"));
    p.verAplic = inf->Valor(QStringLiteral("verAplic"));
    p.chMDFe = inf->Valor(QStringLiteral("chMDFe"));
    p.dhRecbto = inf->Valor(QStringLiteral("dhRecbto"));
    p.nProt = inf->Valor(QStringLiteral("nProt"));
    p.digVal = inf->Valor(QStringLiteral("digVal"));
    p.cStat = inf->Valor(QStringLiteral("cStat"));
    p.xMotivo = inf->Valor(QStringLiteral("xMotivo"));
    return p;
}

TManifestoMDFe::TManifestoMDFe() : Raiz(QStringLiteral("MDFe"))
{
    Raiz.Atributo(QStringLiteral("xmlns"), NamespaceMDFe);
    Raiz.Grupo(QStringLiteral("infMDFe")).Atributo(QStringLiteral("versao"), VersaoMDFe);
}

TNoXML &TManifestoMDFe::InfMDFe()
{
    return Raiz.GrupoUnico(QStringLiteral("infMDFe"));
}

const TNoXML &TManifestoMDFe::InfMDFe() const
{
    static const TNoXML vazio;
    const TNoXML *inf = Raiz.Filho(QStringLiteral("infMDFe"));
    return inf ? *inf : vazio;
}

QString TManifestoMDFe::Chave() const
{
    const QString id = InfMDFe().ValorAtributo(QStringLiteral("Id"));
    return id.startsWith(QLatin1String("MDFe")) ? id.mid(4) : QString();
}

int TManifestoMDFe::Numero() const
{
    return InfMDFe().Valor(QStringLiteral("ide/nMDF")).toInt();
}

int TManifestoMDFe::Serie() const
{
    return InfMDFe().Valor(QStringLiteral("ide/serie")).toInt();
}

QDateTime TManifestoMDFe::DataEmissao() const
{
    return LerDataHoraNFe(InfMDFe().Valor(QStringLiteral("ide/dhEmi")));
}

QString NovoCodigoMDFe(qint64 nMDF)
{
    QString codigo;
    do {
        codigo = QString::number(QRandomGenerator::system()->bounded(100000000u)).rightJustified(8, QLatin1Char('0'));
    } while (codigo.toLongLong() == nMDF || codigo.toLongLong() == 0);
    return codigo;
}

bool TManifestoMDFe::GerarChave(QString &erro)
{
    TNoXML &inf = InfMDFe();
    TNoXML *ide = inf.Filho(QStringLiteral("ide"));
    const TNoXML *emitente = inf.Filho(QStringLiteral("emit"));
    if (!ide || !emitente) {
        erro = QStringLiteral("Informe a identificação e o emitente do manifesto.");
        return false;
    }
    TGeraChaveNFe g(58, quint8(ide->Valor(QStringLiteral("tpAmb")).toInt()));
    g.cUF = ide->Valor(QStringLiteral("cUF")).toInt();
    g.dhEmi = LerDataHoraNFe(ide->Valor(QStringLiteral("dhEmi")));
    g.CnpjCpf = emitente->Valor(QStringLiteral("CNPJ"));
    if (g.CnpjCpf.isEmpty()) {
        g.CnpjCpf = emitente->Valor(QStringLiteral("CPF"));
    }
    g.modelo = QStringLiteral("58");
    g.serie = ide->Valor(QStringLiteral("serie")).toInt();
    g.nNF = ide->Valor(QStringLiteral("nMDF")).toInt();
    g.tpEmis = ide->Valor(QStringLiteral("tpEmis")).toInt();
    QString cMDF = ide->Valor(QStringLiteral("cMDF"));
    if (cMDF.isEmpty()) {
        cMDF = NovoCodigoMDFe(g.nNF);
    }
    g.cNF = cMDF.rightJustified(8, QLatin1Char('0'));
    if (!g.GeraID()) {
        erro = g.Erro;
        return false;
    }
    ide->Definir(QStringLiteral("cMDF"), g.cNF, QStringLiteral("nMDF"));
    ide->Definir(QStringLiteral("cDV"), QString::number(g.cDV), QStringLiteral("cMDF"));
    inf.Atributo(QStringLiteral("Id"), QStringLiteral("MDFe") + g.ID.mid(3));
    return true;
}

void TManifestoMDFe::DefinirQRCode()
{
    Raiz.Remover(QStringLiteral("infMDFeSupl"));
    const QString tpAmb = InfMDFe().Valor(QStringLiteral("ide/tpAmb"));
    TNoXML supl(QStringLiteral("infMDFeSupl"));
    supl.Campo(QStringLiteral("qrCodMDFe"), QStringLiteral("https://dfe-portal.svrs.rs.gov.br/mdfe/qrCode?chMDFe=") +
                                                Chave() + QStringLiteral("&tpAmb=") + tpAmb);
    // Right after infMDFe, before any signature.
    TNoXML copia(Raiz.Nome);
    copia.Atributos = Raiz.Atributos;
    for (const auto &f : Raiz.TodosFilhos()) {
        copia.Anexar(*f);
        if (f->Nome == QLatin1String("infMDFe")) {
            copia.Anexar(supl);
        }
    }
    Raiz = std::move(copia);
}

QByteArray TManifestoMDFe::GravarMDFe(bool removerAcentos) const
{
    return UDocumentoMDFe_Gravar(Raiz, removerAcentos);
}

QByteArray TManifestoMDFe::Gravar(bool removerAcentos) const
{
    if (!Protocolo) {
        return GravarMDFe(removerAcentos);
    }
    TNoXML proc(QStringLiteral("mdfeProc"));
    proc.Atributo(QStringLiteral("xmlns"), NamespaceMDFe);
    proc.Atributo(QStringLiteral("versao"), VersaoMDFe);
    TNoXML mdfe = Raiz;
    mdfe.Atributos.removeIf([](const auto &a) { return a.first == QLatin1String("xmlns"); });
    proc.Anexar(mdfe);
    proc.Anexar(Protocolo->No());
    return UDocumentoMDFe_Gravar(proc, removerAcentos);
}

std::optional<TManifestoMDFe> TManifestoMDFe::Ler(const QByteArray &xml, QString *erro)
{
    QString motivo;
    std::optional<TNoXML> raiz = LerXML(xml, &motivo);
    if (!raiz) {
        UDocumentoMDFe_Falha(erro, motivo);
        return std::nullopt;
    }
    TManifestoMDFe m;
    if (raiz->Nome == QLatin1String("mdfeProc")) {
        TNoXML *mdfe = raiz->Filho(QStringLiteral("MDFe"));
        if (!mdfe) {
            UDocumentoMDFe_Falha(erro, QStringLiteral("O mdfeProc não traz o MDFe."));
            return std::nullopt;
        }
        if (const TNoXML *prot = raiz->Filho(QStringLiteral("protMDFe"))) {
            m.Protocolo = TProtMDFe::De(*prot);
        }
        m.Raiz = std::move(*mdfe);
        m.Raiz.Atributos.removeIf([](const auto &a) { return a.first == QLatin1String("xmlns"); });
        m.Raiz.Atributo(QStringLiteral("xmlns"), NamespaceMDFe);
    } else if (raiz->Nome == QLatin1String("MDFe")) {
        m.Raiz = std::move(*raiz);
    } else {
        UDocumentoMDFe_Falha(erro, QStringLiteral("O XML não é um MDFe."));
        return std::nullopt;
    }
    if (!m.Raiz.Filho(QStringLiteral("infMDFe/ide"))) {
        UDocumentoMDFe_Falha(erro, QStringLiteral("O MDFe não traz a identificação."));
        return std::nullopt;
    }
    // A protocol of another key is not this manifest's authorisation.
    if (m.Protocolo && m.Protocolo->chMDFe != m.Chave()) {
        UDocumentoMDFe_Falha(erro, QStringLiteral("O protocolo não é da chave do MDFe."));
        return std::nullopt;
    }
    return m;
}

TComponenteMDFe::TComponenteMDFe()
{
    Configuracoes.Modelo = 58;
    Configuracoes.Versao = VersaoMDFe;
    Configuracoes.RemoverAcentos = true;
}

bool ValidarRegrasMDFe(const TComponenteMDFe &componente, QString &Erros)
{
    Erros.clear();
    QStringList erros;
    if (componente.Manifestos.isEmpty()) {
        Erros = QStringLiteral("Nenhum MDFe carregado.");
        return false;
    }
    const TConfiguracaoNFe &cfg = componente.Configuracoes;
    const QString pasta = cfg.PastaSchemas.isEmpty() ? PastaSchemasMDFePadrao() : cfg.PastaSchemas;
    for (const TManifestoMDFe &m : componente.Manifestos) {
        const QString chave = m.Chave();
        // The schema of the manifest as it will be signed, and the road modal by its own schema.
        TManifestoMDFe copia = m;
        if (!copia.Raiz.Filho(QStringLiteral("Signature"))) {
            copia.Raiz.Anexar(GrupoAssinatura(QStringLiteral("MDFe") + chave, QStringLiteral("AAAA"),
                                              QStringLiteral("AAAA"), QStringLiteral("AAAA")));
        }
        QStringList errosSchema;
        if (!TValidadorSchemaNFe::Validar(copia.GravarMDFe(cfg.RemoverAcentos), pasta, QStringLiteral("mdfe_v3.00.xsd"),
                                          errosSchema)) {
            erros << errosSchema;
        }
        const TNoXML &inf = m.InfMDFe();
        if (const TNoXML *rodo = inf.Filho(QStringLiteral("infModal/rodo"))) {
            TNoXML modal = *rodo;
            modal.Atributo(QStringLiteral("xmlns"), NamespaceMDFe);
            TOpcoesGravacaoXML o;
            o.RemoverAcentos = cfg.RemoverAcentos;
            errosSchema.clear();
            if (!TValidadorSchemaNFe::Validar(GravarXML(modal, o), pasta,
                                              QStringLiteral("mdfeModalRodoviario_v3.00.xsd"), errosSchema)) {
                erros << errosSchema;
            }
        } else {
            erros << QStringLiteral("O MDFe não traz o modal rodoviário.");
        }
        // Key and check digit, and the key against its fields.
        if (chave.size() != 44) {
            erros << QStringLiteral("Chave de acesso inválida: ") + chave;
        } else {
            if (QString::number(DigitoChaveNFe(chave.left(43))) != chave.right(1)) {
                erros << QStringLiteral("Dígito verificador da chave de acesso inválido.");
            }
            QString doc = inf.Valor(QStringLiteral("emit/CNPJ"));
            if (doc.isEmpty()) {
                doc = inf.Valor(QStringLiteral("emit/CPF"));
            }
            const QDateTime dhEmi = m.DataEmissao();
            const QString esperada = inf.Valor(QStringLiteral("ide/cUF")) +
                                     (dhEmi.isValid() ? dhEmi.toString(QStringLiteral("yyMM")) : QString()) +
                                     doc.rightJustified(14, QLatin1Char('0')) + QStringLiteral("58") +
                                     inf.Valor(QStringLiteral("ide/serie")).rightJustified(3, QLatin1Char('0')) +
                                     inf.Valor(QStringLiteral("ide/nMDF")).rightJustified(9, QLatin1Char('0')) +
                                     inf.Valor(QStringLiteral("ide/tpEmis")) + inf.Valor(QStringLiteral("ide/cMDF"));
            if (chave.left(43) != esperada) {
                erros << QStringLiteral("A chave de acesso não corresponde aos dados do manifesto.");
            }
            if (chave.right(1) != inf.Valor(QStringLiteral("ide/cDV"))) {
                erros << QStringLiteral("O dígito verificador (cDV) não corresponde à chave de acesso.");
            }
            if (inf.Valor(QStringLiteral("ide/cMDF")) ==
                inf.Valor(QStringLiteral("ide/nMDF")).rightJustified(8, QLatin1Char('0'))) {
                erros << QStringLiteral("O código numérico (cMDF) não pode ser igual ao número do manifesto.");
            }
        }
        // Dates: the trip does not start before the emission.
        const QDateTime dhEmi = m.DataEmissao();
        if (!dhEmi.isValid()) {
            erros << QStringLiteral("Data de emissão inválida.");
        }
        const QString ini = inf.Valor(QStringLiteral("ide/dhIniViagem"));
        if (!ini.isEmpty()) {
            const QDateTime dhIni = LerDataHoraNFe(ini);
            if (!dhIni.isValid()) {
                erros << QStringLiteral("Data de início da viagem inválida.");
            } else if (dhEmi.isValid() && dhIni.date() < dhEmi.date()) {
                erros << QStringLiteral("A data de início da viagem é anterior à emissão.");
            }
        }
        // Totals: qNFe counts the keys written.
        int nfe = 0;
        if (const TNoXML *doc = inf.Filho(QStringLiteral("infDoc"))) {
            for (const TNoXML *mun : doc->Filhos(QStringLiteral("infMunDescarga"))) {
                nfe += int(mun->Filhos(QStringLiteral("infNFe")).size());
            }
        }
        const QString qNFe = inf.Valor(QStringLiteral("tot/qNFe"));
        if ((nfe > 0 || !qNFe.isEmpty()) && qNFe.toInt() != nfe) {
            erros << QStringLiteral("A quantidade de NF-e do total (%1) difere das NF-e informadas (%2).")
                         .arg(qNFe)
                         .arg(nfe);
        }
        // CNPJ and CPF.
        const auto documento = [&erros](const TNoXML *grupo, const QString &rotulo) {
            if (!grupo) {
                return;
            }
            const QString cnpj = grupo->Valor(QStringLiteral("CNPJ"));
            const QString cpf = grupo->Valor(QStringLiteral("CPF"));
            if (!cnpj.isEmpty() && !UDocumentoMDFe_CNPJValido(cnpj)) {
                erros << rotulo + QStringLiteral(": CNPJ inválido ") + cnpj;
            }
            if (!cpf.isEmpty() && !(cpf.size() == 11 && UDocumentoMDFe_SoDigitos(cpf) && IsValidCPF(cpf))) {
                erros << rotulo + QStringLiteral(": CPF inválido ") + cpf;
            }
        };
        documento(inf.Filho(QStringLiteral("emit")), QStringLiteral("Emitente"));
        if (const TNoXML *rodo = inf.Filho(QStringLiteral("infModal/rodo"))) {
            if (const TNoXML *tracao = rodo->Filho(QStringLiteral("veicTracao"))) {
                documento(tracao->Filho(QStringLiteral("prop")), QStringLiteral("Proprietário do veículo"));
                for (const TNoXML *c : tracao->Filhos(QStringLiteral("condutor"))) {
                    documento(c, QStringLiteral("Condutor"));
                }
            }
            for (const TNoXML *r : rodo->Filhos(QStringLiteral("veicReboque"))) {
                documento(r->Filho(QStringLiteral("prop")), QStringLiteral("Proprietário do reboque"));
            }
            if (const TNoXML *vale = rodo->Filho(QStringLiteral("infANTT/valePed"))) {
                for (const TNoXML *d : vale->Filhos(QStringLiteral("disp"))) {
                    const QString forn = d->Valor(QStringLiteral("CNPJForn"));
                    if (!UDocumentoMDFe_CNPJValido(forn)) {
                        erros << QStringLiteral("Vale-pedágio: CNPJ do fornecedor inválido ") + forn;
                    }
                    const QString pg = d->Valor(QStringLiteral("CNPJPg"));
                    if (!pg.isEmpty() && !UDocumentoMDFe_CNPJValido(pg)) {
                        erros << QStringLiteral("Vale-pedágio: CNPJ do responsável inválido ") + pg;
                    }
                    const QString cpfPg = d->Valor(QStringLiteral("CPFPg"));
                    if (!cpfPg.isEmpty() && !(UDocumentoMDFe_SoDigitos(cpfPg) && IsValidCPF(cpfPg))) {
                        erros << QStringLiteral("Vale-pedágio: CPF do responsável inválido ") + cpfPg;
                    }
                    // The device's value is what the toll costs on the trip: a voucher of
                    // nothing is a voucher not bought (layout 3.00a, vValePed).
                    const QString valor = d->Valor(QStringLiteral("vValePed"));
                    if (valor.isEmpty() || Currency::fromSql(valor) <= Currency()) {
                        erros << QStringLiteral("Vale-pedágio %1: informe o valor do vale (vValePed).")
                                     .arg(d->Valor(QStringLiteral("nCompra")));
                    }
                }
            }
        }
    }
    if (erros.isEmpty()) {
        return true;
    }
    Erros = erros.join(QLatin1Char('\n'));
    return false;
}

TNoXML TRetEventoMDFe::No() const
{
    TNoXML r(QStringLiteral("retEventoMDFe"));
    r.Atributo(QStringLiteral("versao"), versao);
    TNoXML &inf = r.Grupo(QStringLiteral("infEvento"));
    if (!Id.isEmpty()) {
        inf.Atributo(QStringLiteral("Id"), Id);
    }
    inf.Campo(QStringLiteral("tpAmb"), tpAmb)
        .Campo(QStringLiteral("verAplic"), verAplic)
        .Campo(QStringLiteral("cOrgao"), cOrgao)
        .Campo(QStringLiteral("cStat"), cStat)
        .Campo(QStringLiteral("xMotivo"), xMotivo)
        .Campo(QStringLiteral("chMDFe"), chMDFe)
        .Campo(QStringLiteral("tpEvento"), tpEvento)
        .Campo(QStringLiteral("xEvento"), xEvento)
        .Campo(QStringLiteral("nSeqEvento"), nSeqEvento)
        .Campo(QStringLiteral("dhRegEvento"), dhRegEvento)
        .Campo(QStringLiteral("nProt"), nProt);
    return r;
}

TRetEventoMDFe TRetEventoMDFe::De(const TNoXML &retEvento)
{
    TRetEventoMDFe r;
    r.versao = retEvento.ValorAtributo(QStringLiteral("versao"));
    const TNoXML *inf = retEvento.Filho(QStringLiteral("infEvento"));
    if (!inf) {
        return r;
    }
    r.Id = inf->ValorAtributo(QStringLiteral("Id"));
    r.tpAmb = inf->Valor(QStringLiteral("tpAmb"));
    r.verAplic = inf->Valor(QStringLiteral("verAplic"));
    r.cOrgao = inf->Valor(QStringLiteral("cOrgao"));
    r.cStat = inf->Valor(QStringLiteral("cStat"));
    r.xMotivo = inf->Valor(QStringLiteral("xMotivo"));
    r.chMDFe = inf->Valor(QStringLiteral("chMDFe"));
    r.tpEvento = inf->Valor(QStringLiteral("tpEvento"));
    r.xEvento = inf->Valor(QStringLiteral("xEvento"));
    r.nSeqEvento = inf->Valor(QStringLiteral("nSeqEvento"));
    r.dhRegEvento = inf->Valor(QStringLiteral("dhRegEvento"));
    r.nProt = inf->Valor(QStringLiteral("nProt"));
    return r;
}

QString TEventoMDFe::Id() const
{
    return QStringLiteral("ID") + QString::number(tpEvento) + chMDFe +
           QString::number(nSeqEvento).rightJustified(2, QLatin1Char('0'));
}

TNoXML TEventoMDFe::Detalhe() const
{
    if (tpEvento == 110112) {
        TNoXML d(QStringLiteral("evEncMDFe"));
        d.Campo(QStringLiteral("descEvento"), QStringLiteral("Encerramento"))
            .Campo(QStringLiteral("nProt"), nProt)
            .Campo(QStringLiteral("dtEnc"), dtEnc.toString(Qt::ISODate))
            .Campo(QStringLiteral("cUF"), cUF)
            .Campo(QStringLiteral("cMun"), cMun);
        return d;
    }
    TNoXML d(QStringLiteral("evCancMDFe"));
    d.Campo(QStringLiteral("descEvento"), QStringLiteral("Cancelamento"))
        .Campo(QStringLiteral("nProt"), nProt)
        .Campo(QStringLiteral("xJust"), xJust);
    return d;
}

TNoXML TEventoMDFe::No() const
{
    TNoXML e(QStringLiteral("eventoMDFe"));
    e.Atributo(QStringLiteral("xmlns"), NamespaceMDFe);
    e.Atributo(QStringLiteral("versao"), VersaoMDFe);
    TNoXML &inf = e.Grupo(QStringLiteral("infEvento"));
    inf.Atributo(QStringLiteral("Id"), Id());
    inf.Campo(QStringLiteral("cOrgao"), QString::number(cOrgao).rightJustified(2, QLatin1Char('0')))
        .Campo(QStringLiteral("tpAmb"), tpAmb)
        .Campo(CNPJ.size() == 11 ? QStringLiteral("CPF") : QStringLiteral("CNPJ"), CNPJ)
        .Campo(QStringLiteral("chMDFe"), chMDFe)
        .Campo(QStringLiteral("dhEvento"), DataHoraNFe(dhEvento))
        .Campo(QStringLiteral("tpEvento"), tpEvento)
        .Campo(QStringLiteral("nSeqEvento"), nSeqEvento);
    TNoXML &det = inf.Grupo(QStringLiteral("detEvento"));
    det.Atributo(QStringLiteral("versaoEvento"), VersaoMDFe);
    det.Anexar(Detalhe());
    if (Assinatura) {
        e.Anexar(*Assinatura);
    }
    return e;
}

QByteArray TEventoMDFe::Gravar(bool removerAcentos) const
{
    if (!Retorno) {
        return UDocumentoMDFe_Gravar(No(), removerAcentos);
    }
    TNoXML proc(QStringLiteral("procEventoMDFe"));
    proc.Atributo(QStringLiteral("xmlns"), NamespaceMDFe);
    proc.Atributo(QStringLiteral("versao"), VersaoMDFe);
    TNoXML e = No();
    e.Atributos.removeIf([](const auto &a) { return a.first == QLatin1String("xmlns"); });
    proc.Anexar(e);
    proc.Anexar(Retorno->No());
    return UDocumentoMDFe_Gravar(proc, removerAcentos);
}

std::optional<TEventoMDFe> TEventoMDFe::Ler(const QByteArray &xml, QString *erro)
{
    QString motivo;
    std::optional<TNoXML> raiz = LerXML(xml, &motivo);
    if (!raiz) {
        UDocumentoMDFe_Falha(erro, motivo);
        return std::nullopt;
    }
    const TNoXML *e = raiz->Nome == QLatin1String("procEventoMDFe") ? raiz->Filho(QStringLiteral("eventoMDFe"))
                      : raiz->Nome == QLatin1String("eventoMDFe")   ? &*raiz
                                                                    : nullptr;
    const TNoXML *inf = e ? e->Filho(QStringLiteral("infEvento")) : nullptr;
    if (!inf) {
        UDocumentoMDFe_Falha(erro, QStringLiteral("O XML não é um evento de MDFe."));
        return std::nullopt;
    }
    TEventoMDFe ev;
    ev.cOrgao = inf->Valor(QStringLiteral("cOrgao")).toInt();
    ev.tpAmb = inf->Valor(QStringLiteral("tpAmb")).toInt();
    ev.CNPJ = inf->Valor(QStringLiteral("CNPJ"));
    if (ev.CNPJ.isEmpty()) {
        ev.CNPJ = inf->Valor(QStringLiteral("CPF"));
    }
    ev.chMDFe = inf->Valor(QStringLiteral("chMDFe"));
    ev.dhEvento = LerDataHoraNFe(inf->Valor(QStringLiteral("dhEvento")));
    ev.tpEvento = inf->Valor(QStringLiteral("tpEvento")).toInt();
    ev.nSeqEvento = inf->Valor(QStringLiteral("nSeqEvento")).toInt();
    const QString g =
        ev.tpEvento == 110112 ? QStringLiteral("detEvento/evEncMDFe/") : QStringLiteral("detEvento/evCancMDFe/");
    ev.nProt = inf->Valor(g + QStringLiteral("nProt"));
    ev.xJust = inf->Valor(g + QStringLiteral("xJust"));
    ev.dtEnc = QDate::fromString(inf->Valor(g + QStringLiteral("dtEnc")), Qt::ISODate);
    ev.cUF = inf->Valor(g + QStringLiteral("cUF")).toInt();
    ev.cMun = inf->Valor(g + QStringLiteral("cMun")).toInt();
    if (const TNoXML *a = e->Filho(QStringLiteral("Signature"))) {
        ev.Assinatura = *a;
    }
    if (const TNoXML *ret = raiz->Filho(QStringLiteral("retEventoMDFe"))) {
        ev.Retorno = TRetEventoMDFe::De(*ret);
        // An answer of another key or event is not this event's.
        if (ev.Retorno->chMDFe != ev.chMDFe || ev.Retorno->tpEvento.toInt() != ev.tpEvento) {
            UDocumentoMDFe_Falha(erro, QStringLiteral("A resposta não é deste evento."));
            return std::nullopt;
        }
    }
    return ev;
}

bool ValidarEventoMDFe(const TEventoMDFe &evento, const QString &pastaSchemas, QStringList &erros)
{
    TEventoMDFe copia = evento;
    copia.Retorno.reset();
    if (!copia.Assinatura) {
        copia.Assinatura =
            GrupoAssinatura(copia.Id(), QStringLiteral("AAAA"), QStringLiteral("AAAA"), QStringLiteral("AAAA"));
    }
    const QString pasta = pastaSchemas.isEmpty() ? PastaSchemasMDFePadrao() : pastaSchemas;
    bool ok = TValidadorSchemaNFe::Validar(copia.Gravar(true), pasta, QStringLiteral("eventoMDFe_v3.00.xsd"), erros);
    TNoXML det = evento.Detalhe();
    det.Atributo(QStringLiteral("xmlns"), NamespaceMDFe);
    const QString xsd =
        evento.tpEvento == 110112 ? QStringLiteral("evEncMDFe_v3.00.xsd") : QStringLiteral("evCancMDFe_v3.00.xsd");
    QStringList errosDet;
    if (!TValidadorSchemaNFe::Validar(UDocumentoMDFe_Gravar(det, true), pasta, xsd, errosDet)) {
        erros << errosDet;
        ok = false;
    }
    return ok;
}
