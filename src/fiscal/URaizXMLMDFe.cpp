#include "fiscal/URaizXMLMDFe.h"

#include "core/Exception.h"
#include "core/ProgramFolder.h"
#include "core/TextHelpers.h"
#include "core/UCatalogoConfig.h"
#include "core/UConexao.h"
#include "core/UConfiguracoes.h"
#include "core/UValidadores.h"
#include "core/uBLO.h"
#include "fiscal/UDocumentoMDFe.h"
#include "fiscal/UDocumentoNFe.h"
#include "fiscal/UPastaPrivada.h"
#include "fiscal/uSqlParametros.h"
#include "shell/UVariaveisGlobais.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryFile>
#include <QVariant>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace {

namespace P = uSqlParametros;

using URaizXMLMDFe_Linhas = QList<QSqlRecord>;

QString URaizXMLMDFe_Texto(const QSqlRecord &r, const QString &nome)
{
    const QVariant v = r.value(nome);
    return v.isNull() ? QString() : v.toString();
}

// A code column read as a number; a blank, the label and " inválido" otherwise.
qint64 URaizXMLMDFe_Codigo(const QString &texto, const QString &rotulo)
{
    bool ok = false;
    const qint64 v = texto.trimmed().toLongLong(&ok);
    if (!ok) {
        throw Exception(QStringLiteral(" ") + rotulo + QStringLiteral(" inválido"));
    }
    return v;
}

// An integer column; an empty value gives 0.
qint64 URaizXMLMDFe_Inteiro(const QString &texto)
{
    const QString t = texto.trimmed();
    if (t.isEmpty()) {
        return 0;
    }
    bool ok = false;
    const double v = t.toDouble(&ok);
    if (!ok) {
        throw Exception(QStringLiteral("Valor inteiro inválido: ") + t);
    }
    return qint64(v);
}

qint64 URaizXMLMDFe_Numero(const QString &texto, const QString &campo)
{
    bool ok = false;
    const qint64 v = texto.trimmed().toLongLong(&ok);
    if (!ok) {
        throw Exception(QStringLiteral("\"%1\" não é um número válido (%2).").arg(texto, campo));
    }
    return v;
}

QString URaizXMLMDFe_Documento(const QString &texto)
{
    return RemoveSpecialChars(texto, true).toUpper();
}

QString URaizXMLMDFe_Dois(qint64 v)
{
    return QString::number(v).rightJustified(2, QLatin1Char('0'));
}

bool URaizXMLMDFe_UFEm(const QString &uf, std::initializer_list<const char *> ufs)
{
    for (const char *u : ufs) {
        if (uf.compare(QLatin1String(u), Qt::CaseInsensitive) == 0) {
            return true;
        }
    }
    return false;
}

// The owner group of a vehicle row that has one. The road modal's schema (mdfeModalRodoviario
// 3.00, `prop`) takes `IE` and `UF` together or not at all, and `IE` is a state registration or
// "ISENTO". A person's `rgIe` holds the identity card, never an IE: a CPF owner goes as
// "ISENTO" with the owner's state; a company without IE too; without the state neither is sent.
void URaizXMLMDFe_Proprietario(TNoXML &veiculo, const QSqlRecord &r)
{
    if (r.value(QStringLiteral("idPessoa")).isNull()) {
        return;
    }
    const qint64 tpProp =
        URaizXMLMDFe_Codigo(URaizXMLMDFe_Texto(r, QStringLiteral("tipoProp")), QStringLiteral("Tipo proprietário"));
    const QString doc = URaizXMLMDFe_Documento(URaizXMLMDFe_Texto(r, QStringLiteral("cpfCnpj")));
    const bool cpf = doc.size() == 11;
    const QString uf = URaizXMLMDFe_Texto(r, QStringLiteral("ufPes")).trimmed().toUpper();
    QString ie = cpf ? QString() : URaizXMLMDFe_Documento(URaizXMLMDFe_Texto(r, QStringLiteral("rgIe")));
    if (ie.isEmpty()) {
        ie = QStringLiteral("ISENTO");
    }
    TNoXML &prop = veiculo.Grupo(QStringLiteral("prop"));
    prop.Campo(cpf ? QStringLiteral("CPF") : QStringLiteral("CNPJ"), doc)
        .Campo(QStringLiteral("RNTRC"), URaizXMLMDFe_Texto(r, QStringLiteral("rntc")).trimmed())
        .Campo(QStringLiteral("xNome"), URaizXMLMDFe_Texto(r, QStringLiteral("razaoSocial")).trimmed());
    if (!uf.isEmpty()) {
        prop.Campo(QStringLiteral("IE"), ie).Campo(QStringLiteral("UF"), uf);
    }
    prop.Campo(QStringLiteral("tpProp"), QString::number(tpProp));
}

QDateTime URaizXMLMDFe_DataHora(const QVariant &data, const QVariant &hora)
{
    const QDate d = data.isNull() ? QDate() : data.toDate();
    const QTime t = hora.isNull() ? QTime() : hora.toTime();
    if (!d.isValid()) {
        return {};
    }
    return QDateTime(d, t.isValid() ? t : QTime(0, 0));
}

} // namespace

TRaizXMLMDFe::TRaizXMLMDFe(TConexao &aConector, TComponenteMDFe *aACBrMDFe)
    : fACBrMDFe(aACBrMDFe), FConector(&aConector)
{
    if (fACBrMDFe) {
        return;
    }
    bDestruirACBr = true;
    fACBrMDFe = new TComponenteMDFe();
    TConfiguracaoNFe &c = fACBrMDFe->Configuracoes;
    c.SalvarArquivos = false;
    c.PastaSchemas = PastaSchemasMDFe(aConector);
    c.tpEmis = int(qMax<qint64>(1, CfgText(aConector, Cfg::InfoGeral_tpEmissao).trimmed().toLongLong()));
    c.RemoverAcentos = true;
    c.UF = Empresa.UF;
    c.Ambiente = Empresa.Ambiente;
}

TRaizXMLMDFe::~TRaizXMLMDFe()
{
    if (bDestruirACBr) {
        delete fACBrMDFe;
    }
}

QString TRaizXMLMDFe::ChaveMDFe() const
{
    if (!fACBrMDFe || fACBrMDFe->Manifestos.isEmpty()) {
        return {};
    }
    return fACBrMDFe->Manifestos.first().Chave();
}

TReturnString TRaizXMLMDFe::Validar()
{
    TReturnString r;
    r.Clear();
    QString erros;
    const bool ok = ValidarRegrasMDFe(*fACBrMDFe, erros);
    r.HasError = !ok;
    if (!ok) {
        r.Value = erros;
    }
    return r;
}

QString TRaizXMLMDFe::PastaSaida() const
{
    return PastaPrivadaDoUsuario(fPastaTemporaria, QStringLiteral("kelmora-mdfe-"));
}

bool TRaizXMLMDFe::Salvar()
{
    try {
        Construir();
    } catch (const std::exception &e) {
        throw Exception(QStringLiteral("TRaizXMLMDFe.Salvar\r") + P::Mensagem(e));
    }
    return true;
}

void TRaizXMLMDFe::Construir()
{
    if (FMDF < 1) {
        throw Exception(QStringLiteral("Informa a ID do Manifesto."));
    }
    TConexao &cx = *FConector;
    // Every read is bound and forward only; its rows are kept, so nothing stays open after a failure.
    const auto ler = [this, &cx](const QString &sql, const QString &parametro, qint64 valor) {
        QSqlQuery q = P::NovaConsulta(cx);
        q.setForwardOnly(true);
        P::Preparar(q, sql);
        q.bindValue(parametro, P::Inteiro(valor));
        ++fLeituras;
        P::Executar(q);
        URaizXMLMDFe_Linhas linhas;
        while (q.next()) {
            linhas.append(q.record());
        }
        return linhas;
    };
    const QString id = QStringLiteral(":idManifesto");
    const URaizXMLMDFe_Linhas manifestos =
        ler(QStringLiteral("SELECT * FROM manifesto WHERE idManifesto = :idManifesto"), id, FMDF);
    const auto cidades = [&](const char *tipo) {
        return ler(QStringLiteral(
                       "SELECT cm.*, c.cidade FROM cidade_manifesto cm JOIN cidades c ON c.codCidade = cm.codCidade "
                       "WHERE cm.idManifesto = :idManifesto AND cm.tipo = '%1'")
                       .arg(QLatin1String(tipo)),
                   id, FMDF);
    };
    const URaizXMLMDFe_Linhas carga = cidades("C");
    const URaizXMLMDFe_Linhas percurso =
        ler(QStringLiteral("SELECT * FROM percuso WHERE idManifesto = :idManifesto ORDER BY idItem"), id, FMDF);
    const auto veiculos = [&](const char *tipo) {
        return ler(QStringLiteral("SELECT v.*, p.razaoSocial, p.cpfCnpj, p.rgIe, p.rntc, c.uf AS ufPes FROM veiculos v "
                                  "LEFT JOIN pessoas p ON p.idPessoa = v.idPessoa LEFT JOIN cidades c ON c.codCidade = "
                                  "p.codCidade WHERE v.idManifesto = :idManifesto AND v.tipo = '%1'")
                       .arg(QLatin1String(tipo)),
                   id, FMDF);
    };
    const URaizXMLMDFe_Linhas tracao = veiculos("T");
    const URaizXMLMDFe_Linhas reboques = veiculos("R");
    const URaizXMLMDFe_Linhas motoristas = ler(
        QStringLiteral("SELECT m.idPessoa, p.razaoSocial, p.cpfCnpj FROM motorista m JOIN pessoas p ON p.idPessoa = "
                       "m.idPessoa WHERE m.idManifesto = :idManifesto"),
        id, FMDF);
    const URaizXMLMDFe_Linhas vales =
        ler(QStringLiteral("SELECT * FROM vales_ped WHERE idManifesto = :idManifesto"), id, FMDF);
    const URaizXMLMDFe_Linhas descarga = cidades("D");
    const URaizXMLMDFe_Linhas lacres =
        ler(QStringLiteral("SELECT * FROM lacres WHERE idManifesto = :idManifesto"), id, FMDF);

    if (manifestos.isEmpty()) {
        throw Exception(QStringLiteral("Manifesto %1 não encontrado.").arg(FMDF));
    }
    const QSqlRecord &mdf = manifestos.first();
    const auto campo = [&mdf](const char *nome) { return URaizXMLMDFe_Texto(mdf, QLatin1String(nome)); };
    if (mdf.value(QStringLiteral("idAidf")).isNull()) {
        throw Exception(QStringLiteral("Informe o AIDF."));
    }
    if (Empresa.CodCidade.trimmed().isEmpty()) {
        throw Exception(QStringLiteral("Informe a cidade do emitente."));
    }

    const TConfiguracaoNFe &cfg = fACBrMDFe->Configuracoes;
    fACBrMDFe->Manifestos.clear();
    fACBrMDFe->Manifestos.append(TManifestoMDFe());
    TManifestoMDFe &m = fACBrMDFe->Manifestos.last();

    // The random code: the stored key's when it is of the emission month, else a new one.
    const QDate dtEmissao = mdf.value(QStringLiteral("dtEmissao")).toDate();
    const qint64 nMDF = URaizXMLMDFe_Numero(campo("numMDF"), QStringLiteral("numMDF"));
    QString cMDF;
    {
        const QString chave = campo("chaveMDFe");
        if (chave.size() == 44 && chave.mid(4, 2) == dtEmissao.toString(QStringLiteral("MM"))) {
            bool ok = false;
            const qint64 codigo = chave.mid(35, 8).toLongLong(&ok);
            if (ok && codigo != 0) {
                cMDF = QString::number(codigo).rightJustified(8, QLatin1Char('0'));
            }
        }
        if (cMDF.isEmpty()) {
            cMDF = NovoCodigoMDFe(nMDF);
        }
    }

    // ide
    const qint64 tpEmit = URaizXMLMDFe_Codigo(campo("tpEmit"), QStringLiteral("Tipo emitente"));
    QString tpTransp;
    if (!tracao.isEmpty() && !tracao.first().value(QStringLiteral("idPessoa")).isNull() &&
        (tpEmit == 1 ||
         IsValidCNPJ(URaizXMLMDFe_Documento(URaizXMLMDFe_Texto(tracao.first(), QStringLiteral("cpfCnpj")))))) {
        tpTransp = QStringLiteral("2");
    }
    const QDateTime dhEmi =
        URaizXMLMDFe_DataHora(mdf.value(QStringLiteral("dtEmissao")), mdf.value(QStringLiteral("hrEmissao")));
    const QString cUF = Empresa.CodCidade.trimmed().left(2);
    URaizXMLMDFe_Numero(cUF, QStringLiteral("cUF"));
    TNoXML &ide = m.Grupo(QStringLiteral("ide"));
    ide.Campo(QStringLiteral("cUF"), cUF)
        .Campo(QStringLiteral("tpAmb"), cfg.Ambiente)
        .Campo(QStringLiteral("tpEmit"), tpEmit)
        .Campo(QStringLiteral("tpTransp"), tpTransp)
        .Campo(QStringLiteral("mod"), QStringLiteral("58"))
        .Campo(QStringLiteral("serie"), URaizXMLMDFe_Numero(campo("serie"), QStringLiteral("serie")))
        .Campo(QStringLiteral("nMDF"), nMDF)
        .Campo(QStringLiteral("cMDF"), cMDF)
        .Campo(QStringLiteral("cDV"), QStringLiteral("0"))
        .Campo(QStringLiteral("modal"), QStringLiteral("1"))
        .Campo(QStringLiteral("dhEmi"), dhEmi.isValid() ? DataHoraNFe(dhEmi) : QString())
        .Campo(QStringLiteral("tpEmis"), QStringLiteral("1"))
        .Campo(QStringLiteral("procEmi"), QStringLiteral("0"))
        .Campo(QStringLiteral("verProc"), GetFileVersion(QCoreApplication::applicationFilePath()))
        .Campo(QStringLiteral("UFIni"), campo("UFIni").trimmed())
        .Campo(QStringLiteral("UFFim"), campo("UFFim").trimmed());
    for (const QSqlRecord &c : carga) {
        ide.Grupo(QStringLiteral("infMunCarrega"))
            .Campo(QStringLiteral("cMunCarrega"),
                   URaizXMLMDFe_Numero(URaizXMLMDFe_Texto(c, QStringLiteral("codCidade")), QStringLiteral("codCidade")))
            .Campo(QStringLiteral("xMunCarrega"), URaizXMLMDFe_Texto(c, QStringLiteral("cidade")).trimmed());
    }
    for (const QSqlRecord &p : percurso) {
        ide.Grupo(QStringLiteral("infPercurso"))
            .Campo(QStringLiteral("UFPer"), URaizXMLMDFe_Texto(p, QStringLiteral("UFPer")).trimmed());
    }
    const QDateTime dhIni =
        URaizXMLMDFe_DataHora(mdf.value(QStringLiteral("dtIniViagem")), mdf.value(QStringLiteral("hrIniViagem")));
    if (dhIni.isValid()) {
        ide.Campo(QStringLiteral("dhIniViagem"), DataHoraNFe(dhIni));
    }

    // emit
    {
        TNoXML &emitente = m.Grupo(QStringLiteral("emit"));
        emitente.Campo(QStringLiteral("CNPJ"), URaizXMLMDFe_Documento(Empresa.CNPJ))
            .Campo(QStringLiteral("IE"), URaizXMLMDFe_Documento(Empresa.IE))
            .Campo(QStringLiteral("xNome"), Empresa.RazaoSocial.trimmed())
            .Campo(QStringLiteral("xFant"), Empresa.NomeFantasia.trimmed());
        TNoXML &end = emitente.Grupo(QStringLiteral("enderEmit"));
        const QString cep = RemoveSpecialChars(Empresa.CEP, true);
        end.Campo(QStringLiteral("xLgr"), Empresa.Logradouro.trimmed())
            .Campo(QStringLiteral("nro"), Empresa.Numero.trimmed())
            .Campo(QStringLiteral("xCpl"), Empresa.Complemento.trimmed())
            .Campo(QStringLiteral("xBairro"), Empresa.Bairro.trimmed())
            .Campo(QStringLiteral("cMun"), URaizXMLMDFe_Numero(Empresa.CodCidade, QStringLiteral("CodCidade")))
            .Campo(QStringLiteral("xMun"), Empresa.Cidade.trimmed())
            .Campo(QStringLiteral("CEP"), cep.isEmpty()
                                              ? QString()
                                              : QString::number(URaizXMLMDFe_Numero(cep, QStringLiteral("CEP")))
                                                    .rightJustified(8, QLatin1Char('0')))
            .Campo(QStringLiteral("UF"), Empresa.UF.trimmed().toUpper())
            .Campo(QStringLiteral("fone"), RemoveSpecialChars(Empresa.Tel, true))
            .Campo(QStringLiteral("email"), Empresa.Email.trimmed());
    }

    // infModal / rodo
    {
        TNoXML &modal = m.Grupo(QStringLiteral("infModal"));
        modal.Atributo(QStringLiteral("versaoModal"), VersaoMDFe);
        TNoXML &rodo = modal.Grupo(QStringLiteral("rodo"));
        TNoXML &antt = rodo.Grupo(QStringLiteral("infANTT"));
        antt.Campo(QStringLiteral("RNTRC"), campo("RNTRC").trimmed());
        if (!vales.isEmpty()) {
            TNoXML &vale = antt.Grupo(QStringLiteral("valePed"));
            for (const QSqlRecord &v : vales) {
                // Layout 3.00a: the payer is a CNPJ or a CPF, and every device carries its value.
                const QString pg = URaizXMLMDFe_Documento(URaizXMLMDFe_Texto(v, QStringLiteral("CNPJPg")));
                const QString valor = URaizXMLMDFe_Texto(v, QStringLiteral("vValePed")).trimmed();
                vale.Grupo(QStringLiteral("disp"))
                    .Campo(QStringLiteral("CNPJForn"),
                           URaizXMLMDFe_Documento(URaizXMLMDFe_Texto(v, QStringLiteral("CNPJForn"))))
                    .Campo(pg.size() == 11 ? QStringLiteral("CPFPg") : QStringLiteral("CNPJPg"), pg)
                    .Campo(QStringLiteral("nCompra"), URaizXMLMDFe_Texto(v, QStringLiteral("nCompra")).trimmed())
                    .Dec(QStringLiteral("vValePed"), Currency::fromSql(valor.isEmpty() ? QStringLiteral("0") : valor),
                         2);
            }
        }
        if (tracao.isEmpty()) {
            throw Exception(QStringLiteral(" Tipo de Rodado inválido"));
        }
        const QSqlRecord &t = tracao.first();
        const auto tx = [&t](const char *nome) { return URaizXMLMDFe_Texto(t, QLatin1String(nome)).trimmed(); };
        TNoXML &veic = rodo.Grupo(QStringLiteral("veicTracao"));
        veic.Campo(QStringLiteral("cInt"), tx("cInt"))
            .Campo(QStringLiteral("placa"), tx("placaVeiculo").toUpper())
            .Campo(QStringLiteral("RENAVAM"), tx("RENAVAM"))
            .Campo(QStringLiteral("tara"), URaizXMLMDFe_Inteiro(tx("tara")))
            .Campo(QStringLiteral("capKG"), URaizXMLMDFe_Inteiro(tx("capKG")))
            .Campo(QStringLiteral("capM3"), URaizXMLMDFe_Inteiro(tx("capM3")));
        URaizXMLMDFe_Proprietario(veic, t);
        for (const QSqlRecord &c : motoristas) {
            veic.Grupo(QStringLiteral("condutor"))
                .Campo(QStringLiteral("xNome"), URaizXMLMDFe_Texto(c, QStringLiteral("razaoSocial")).trimmed())
                .Campo(QStringLiteral("CPF"), URaizXMLMDFe_Documento(URaizXMLMDFe_Texto(c, QStringLiteral("cpfCnpj"))));
        }
        veic.Campo(QStringLiteral("tpRod"),
                   URaizXMLMDFe_Dois(URaizXMLMDFe_Codigo(tx("tpRod"), QStringLiteral("Tipo de Rodado"))))
            .Campo(QStringLiteral("tpCar"),
                   URaizXMLMDFe_Dois(URaizXMLMDFe_Codigo(tx("tpCar"), QStringLiteral("Tipo de Carroceria"))))
            .Campo(QStringLiteral("UF"), tx("UF").toUpper());
        for (const QSqlRecord &r : reboques) {
            const auto rx = [&r](const char *nome) { return URaizXMLMDFe_Texto(r, QLatin1String(nome)).trimmed(); };
            TNoXML &reb = rodo.Grupo(QStringLiteral("veicReboque"));
            reb.Campo(QStringLiteral("cInt"), rx("cInt"))
                .Campo(QStringLiteral("placa"), rx("placaVeiculo").toUpper())
                .Campo(QStringLiteral("RENAVAM"), rx("RENAVAM"))
                .Campo(QStringLiteral("tara"), URaizXMLMDFe_Inteiro(rx("tara")))
                .Campo(QStringLiteral("capKG"), URaizXMLMDFe_Inteiro(rx("capKG")))
                .Campo(QStringLiteral("capM3"), URaizXMLMDFe_Inteiro(rx("capM3")));
            URaizXMLMDFe_Proprietario(reb, r);
            reb.Campo(QStringLiteral("tpCar"),
                      URaizXMLMDFe_Dois(URaizXMLMDFe_Codigo(rx("tpCar"), QStringLiteral("Tipo de Carroceria"))))
                .Campo(QStringLiteral("UF"), rx("UF").toUpper());
        }
        rodo.Campo(QStringLiteral("codAgPorto"), campo("codAgPorto").trimmed());
    }

    // infDoc: the keys of each unloading city, their transport units and the units' seals.
    int qNFe = 0;
    {
        TNoXML &doc = m.Grupo(QStringLiteral("infDoc"));
        for (const QSqlRecord &c : descarga) {
            TNoXML &mun = doc.Grupo(QStringLiteral("infMunDescarga"));
            mun.Campo(
                   QStringLiteral("cMunDescarga"),
                   URaizXMLMDFe_Numero(URaizXMLMDFe_Texto(c, QStringLiteral("codCidade")), QStringLiteral("codCidade")))
                .Campo(QStringLiteral("xMunDescarga"), URaizXMLMDFe_Texto(c, QStringLiteral("cidade")).trimmed());
            const URaizXMLMDFe_Linhas nfes = ler(
                QStringLiteral(
                    "SELECT idNfeManifesto, chaveNFe FROM nfe_manifesto WHERE idCidadeManifesto = :idCidadeManifesto"),
                QStringLiteral(":idCidadeManifesto"), c.value(QStringLiteral("idCidadeManifesto")).toLongLong());
            for (const QSqlRecord &n : nfes) {
                TNoXML &inf = mun.Grupo(QStringLiteral("infNFe"));
                inf.Campo(QStringLiteral("chNFe"), URaizXMLMDFe_Texto(n, QStringLiteral("chaveNFe")).trimmed());
                ++qNFe;
                const URaizXMLMDFe_Linhas unidades =
                    ler(QStringLiteral("SELECT * FROM unidades_transporte WHERE idNfeManifesto = :idNfeManifesto"),
                        QStringLiteral(":idNfeManifesto"), n.value(QStringLiteral("idNfeManifesto")).toLongLong());
                for (const QSqlRecord &u : unidades) {
                    TNoXML &un = inf.Grupo(QStringLiteral("infUnidTransp"));
                    un.Campo(QStringLiteral("tpUnidTransp"),
                             URaizXMLMDFe_Codigo(URaizXMLMDFe_Texto(u, QStringLiteral("tpUnidTransp")),
                                                 QStringLiteral("Tipo da Unidade de Transporte")))
                        .Campo(QStringLiteral("idUnidTransp"),
                               URaizXMLMDFe_Texto(u, QStringLiteral("identiUnidTransp")).trimmed());
                    const URaizXMLMDFe_Linhas selos =
                        ler(QStringLiteral("SELECT * FROM lacres WHERE idUnidTransp = :idUnidTransp"),
                            QStringLiteral(":idUnidTransp"), u.value(QStringLiteral("idUnidTransp")).toLongLong());
                    for (const QSqlRecord &s : selos) {
                        un.Grupo(QStringLiteral("lacUnidTransp"))
                            .Campo(QStringLiteral("nLacre"), URaizXMLMDFe_Texto(s, QStringLiteral("nLacre")).trimmed());
                    }
                }
            }
        }
    }

    // tot
    m.Grupo(QStringLiteral("tot"))
        .Campo(QStringLiteral("qNFe"), qNFe > 0 ? QString::number(qNFe) : QString())
        .Dec(QStringLiteral("vCarga"),
             Currency::fromSql(campo("vCarga").isEmpty() ? QStringLiteral("0") : campo("vCarga")), 2)
        .Campo(QStringLiteral("cUnid"), QStringLiteral("01"))
        .Dec(QStringLiteral("qCarga"),
             Currency::fromSql(campo("pesoCarga").isEmpty() ? QStringLiteral("0") : campo("pesoCarga")), 4);

    for (const QSqlRecord &l : lacres) {
        m.InfMDFe()
            .Grupo(QStringLiteral("lacres"))
            .Campo(QStringLiteral("nLacre"), URaizXMLMDFe_Texto(l, QStringLiteral("nLacre")).trimmed());
    }

    m.Grupo(QStringLiteral("infAdic"))
        .Campo(QStringLiteral("infAdFisco"), campo("infAdFisco").trimmed())
        .Campo(QStringLiteral("infCpl"), campo("infCpl").trimmed());

    if (URaizXMLMDFe_UFEm(Empresa.UF.trimmed(), {"PE", "TO", "SC", "PR", "MS", "AM"})) {
        const auto rt = [&cx](const char *chave) {
            return GetConfig(QStringLiteral("RespTec"), QLatin1String(chave), QString(), cx).toString().trimmed();
        };
        m.Grupo(QStringLiteral("infRespTec"))
            .Campo(QStringLiteral("CNPJ"), URaizXMLMDFe_Documento(rt("CNPJ")))
            .Campo(QStringLiteral("xContato"), rt("xContato"))
            .Campo(QStringLiteral("email"), rt("email"))
            .Campo(QStringLiteral("fone"), RemoveSpecialChars(rt("fone"), true));
    }

    QString erro;
    if (!m.GerarChave(erro)) {
        throw Exception(erro);
    }
    m.DefinirQRCode();

    // The unsigned file: a temporary file of the private folder renamed over the name.
    const QString arquivo = PastaSaida() + QLatin1Char('/') + m.Chave() + QStringLiteral("-mdfe.xml");
    QTemporaryFile f(arquivo + QStringLiteral(".XXXXXX"));
    if (!f.open()) {
        throw Exception(QStringLiteral("Não foi possível gravar ") + arquivo + QStringLiteral(": ") + f.errorString());
    }
    f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    const QByteArray xml = m.GravarMDFe(cfg.RemoverAcentos);
    if (f.write(xml) != xml.size() || !f.flush()) {
        throw Exception(QStringLiteral("Não foi possível gravar ") + arquivo + QStringLiteral(": ") + f.errorString());
    }
    if (::rename(QFile::encodeName(f.fileName()).constData(), QFile::encodeName(arquivo).constData()) != 0) {
        throw Exception(QStringLiteral("Não foi possível gravar ") + arquivo + QStringLiteral(": ") +
                        QString::fromLocal8Bit(std::strerror(errno)));
    }
    f.setAutoRemove(false);
    fFileName = arquivo;
}
