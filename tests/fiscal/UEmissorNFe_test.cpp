// The shared emitter: its singleton rules, the factory, the archive paths and folders of a
// period, loading and writing notes and events, the business rules and the pending file that
// keeps a note whose sending has no definite answer; a note the rules flag never leaves.
#include "EmissorTeste.h"
#include "core/Exception.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <zlib.h>

namespace Teste_UEmissorNFe {

namespace {

class EmissorNFeTest : public EmissorFixture
{
};

QString Ler(const QString &arquivo)
{
    QFile f(arquivo);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

TEST_F(EmissorNFeTest, TheSingletonIsMadeOnceAndRefusesConstructionAndDestruction)
{
    REQUIRE_TEST_DB();
    try {
        TEmissorNFe::Create();
        ADD_FAILURE();
    } catch (const Exception &e) {
        EXPECT_EQ(QStringLiteral("Para obter uma instancia de TEmissorNFe invoque o método GetIntance"), e.message());
    }
    TEmissorNFe *a = TEmissorNFe::CreateInstance<EmissorTeste>(toNFe, *conexao, toEmissao);
    // A later kind gets the object of the first one, reconfigured.
    TEmissorNFe *b = TEmissorNFe::CreateInstance<OutroEmissorTeste>(toNFCe, *conexao, toEmissao);
    EXPECT_EQ(a, b);
    EXPECT_EQ(nullptr, dynamic_cast<OutroEmissorTeste *>(b));
    EXPECT_EQ(65, b->GetACBrNFe()->Configuracoes.Modelo);
    try {
        a->Destroy();
        ADD_FAILURE();
    } catch (const Exception &e) {
        EXPECT_EQ(QStringLiteral("Não é possível destruir um objeto singleton"), e.message());
    }
    TEmissorNFe::DeleteInstance();
    EXPECT_EQ(nullptr, TEmissorNFe::Instancia());
    EXPECT_NE(nullptr, dynamic_cast<OutroEmissorTeste *>(
                           TEmissorNFe::CreateInstance<OutroEmissorTeste>(toNFe, *conexao, toEmissao)));
}

TEST_F(EmissorNFeTest, TheFactoryChoosesByTheStoredKindAndChecksTheCompany)
{
    REQUIRE_TEST_DB();
    for (const char *tipo : {"0", "1", "2"}) {
        SetCfgInt(*conexao, Cfg::NFe_EmissorNFe, QString::fromLatin1(tipo).toInt());
        EXPECT_NE(nullptr, TEmissorNFeFactory::GetEmissorNFe(toNFe, *conexao, toEmissao)) << tipo;
    }
    SetCfgInt(*conexao, Cfg::NFe_EmissorNFe, 3);
    EXPECT_EQ(nullptr, TEmissorNFeFactory::GetEmissorNFe(toNFe, *conexao, toEmissao));
    SetCfgInt(*conexao, Cfg::NFe_EmissorNFe, 0);

    struct Case
    {
        const char *uf;
        int ambiente, crt;
        const char *mensagem;
    };
    const Case cases[] = {
        {"SP", 0, 1, "Informe o tipo do ambiente."},
        {"SP", 3, 1, "Informe o tipo do ambiente."},
        {"SP", 1, 0, "Informe o regime tributário."},
        {"SP", 2, 5, "Informe o regime tributário."},
        {"", 1, 1, "Informe a UF (sigla do estado) do destinatário."},
        {"XX", 1, 1, "Informe a UF (sigla do estado) do destinatário."},
    };
    for (const Case &c : cases) {
        Empresa.UF = QString::fromLatin1(c.uf);
        Empresa.Ambiente = c.ambiente;
        Empresa.CRT = c.crt;
        try {
            TEmissorNFeFactory::GetEmissorNFe(toNFe, *conexao, toEmissao);
            ADD_FAILURE() << c.mensagem;
        } catch (const Exception &e) {
            EXPECT_EQ(QStringLiteral("TEmissorNFeFactory.GetEmissorNFe: ") + QString::fromUtf8(c.mensagem),
                      e.message());
        }
    }
}

TEST_F(EmissorNFeTest, TheConfigurationFollowsModelSettingsAndKeepsTlsAtLeast12)
{
    REQUIRE_TEST_DB();
    SetCfgInt(*conexao, Cfg::NFe_SSLType, 3);
    SetCfgInt(*conexao, Cfg::NFe_VersaoNFe, 0);
    SetCfgInt(*conexao, Cfg::NFe_TipoCertificado, 0);
    SetCfgText(*conexao, Cfg::NFe_SenhaCertificado, QStringLiteral("segredo-do-pfx"));
    TEmissorNFe *e = Emissor(toNFCe);
    const TConfiguracaoNFe &c = e->GetACBrNFe()->Configuracoes;
    EXPECT_EQ(5, c.SSLType);
    EXPECT_EQ(65, c.Modelo);
    EXPECT_EQ(QStringLiteral("4.00"), c.Versao) << "3.10 only for CE";
    EXPECT_FALSE(c.GerarTagAjuste938);
    EXPECT_EQ(QStringLiteral("segredo-do-pfx"), c.SenhaCertificado);
    EXPECT_EQ(QStringLiteral("2.00"), c.VersaoQRCode);
    // The stale CE setting of the NFC-e layout 3.10 is refused before anything is built or sent;
    // the NF-e and the 4.00 setting go on.
    Empresa.UF = QStringLiteral("ce");
    try {
        Emissor(toNFCe);
        ADD_FAILURE() << "3.10 accepted";
    } catch (const Exception &e) {
        EXPECT_EQ(QStringLiteral("TEmissorNFeFactory.GetEmissorNFe: O leiaute 3.10 da NFC-e não é mais aceito; use o "
                                 "leiaute 4.00."),
                  e.message());
    }
    Emissor(toNFe);
    EXPECT_EQ(QStringLiteral("4.00"), c.Versao);
    EXPECT_TRUE(c.GerarTagAjuste938);
    SetCfgInt(*conexao, Cfg::NFe_VersaoNFe, 1);
    Emissor(toNFCe);
    EXPECT_EQ(QStringLiteral("4.00"), c.Versao);
    EXPECT_EQ(QStringLiteral("2.00"), c.VersaoQRCode);
}

TEST_F(EmissorNFeTest, ArchivePathsComeFromTheKeyAndStayInsideTheArchive)
{
    REQUIRE_TEST_DB();
    EmissorTeste *e = Emissor(toNFe);
    const QString nfe = NotaTeste::Nota(55).Chave();
    const QString nfce = NotaTeste::Nota(65).Chave();
    ASSERT_EQ(QStringLiteral("2401"), nfe.mid(2, 4));
    const QString base = Arquivo(QStringLiteral("Enviadas/11222333000181/"));
    struct Case
    {
        TTipoXML tipo;
        QString chave;
        QString caminho; // empty: refused with `mensagem`
        QString mensagem;
    };
    const Case cases[] = {
        {txNFe, nfe.left(43), {}, QStringLiteral("A chave deve conter 44 caracteres")},
        {txNFe, nfe, base + QStringLiteral("NFe/202401/") + nfe + QStringLiteral("-nfe.xml"), {}},
        {txCancelamento, nfe, base + QStringLiteral("NFe/202401/") + nfe + QStringLiteral("-eve-canc.xml"), {}},
        {txCCe, nfe, base + QStringLiteral("NFe/202401/") + nfe + QStringLiteral("-eve-cce.xml"), {}},
        // The model folder is the key's, whatever model the emitter is set to.
        {txNFe, nfce, base + QStringLiteral("NFCe/202401/") + nfce + QStringLiteral("-nfe.xml"), {}},
        {txNFe, QStringLiteral("35240/../../../../etc/passwd0000000000000000000"), {}, {}},
        {txNFe, nfe.left(10) + QStringLiteral("ab") + nfe.mid(12), {}, {}},
        {txNFe, nfe.left(20) + QStringLiteral("57") + nfe.mid(22), {}, {}},
    };
    for (const Case &c : cases) {
        const TReturnString r = e->GetCaminhoXML(c.tipo, c.chave, QString());
        if (c.caminho.isEmpty()) {
            EXPECT_TRUE(r.HasError) << c.chave.toStdString();
            EXPECT_TRUE(r.Value.isEmpty());
            if (!c.mensagem.isEmpty()) {
                EXPECT_EQ(c.mensagem, r.Mensage);
            }
        } else {
            EXPECT_FALSE(r.HasError) << r.Mensage.toStdString();
            EXPECT_EQ(QDir::cleanPath(c.caminho), QDir::cleanPath(r.Value));
        }
    }
}

TEST_F(EmissorNFeTest, FoldersOfAPeriodVisitEveryMonthAndModel)
{
    REQUIRE_TEST_DB();
    EmissorTeste *e = Emissor();
    const TReturnList<QString> nada = e->GetXMLsPeriodo(QDate(2024, 1, 15), QDate(2024, 3, 3));
    EXPECT_TRUE(nada.HasError);
    EXPECT_TRUE(nada.Value->isEmpty());
    const QString base = Arquivo(QStringLiteral("Enviadas/11222333000181/"));
    for (const char *p : {"NFe/202401", "NFCe/202401", "NFCe/202402", "MDFe/202403", "NFe/202404", "NFe/202312"}) {
        ASSERT_TRUE(QDir().mkpath(base + QString::fromLatin1(p)));
    }
    const TReturnList<QString> r = e->GetXMLsPeriodo(QDate(2024, 1, 15), QDate(2024, 3, 3));
    EXPECT_FALSE(r.HasError);
    QStringList relativos;
    for (const QString &p : *r.Value) {
        relativos << QDir(base).relativeFilePath(p);
    }
    EXPECT_EQ((QStringList{QStringLiteral("NFe/202401"), QStringLiteral("NFCe/202401"), QStringLiteral("NFCe/202402"),
                           QStringLiteral("MDFe/202403")}),
              relativos);
}

TEST_F(EmissorNFeTest, NotesAndEventsAreWrittenToTheArchiveAndLoadedByKey)
{
    REQUIRE_TEST_DB();
    EmissorTeste *e = Emissor();
    TNotaNFe nota = NotaTeste::Nota();
    nota.Protocolo = NotaTeste::Protocolo(nota.Chave());
    e->GetACBrNFe()->NotasFiscais = {nota};
    ASSERT_TRUE(e->GravarXML(QString()));
    const QString arquivo = e->GetCaminhoXML(txNFe, nota.Chave(), QString()).Value;
    EXPECT_EQ(arquivo, TEmissorNFe::ArquivoXML());
    EXPECT_TRUE(Ler(arquivo).startsWith(QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?><nfeProc")));

    TEventoNFe canc = NotaTeste::Evento(TTipoEventoNFe::Cancelamento, nota.Chave());
    e->GetACBrNFe()->Eventos = {canc};
    ASSERT_TRUE(e->GravarEvento(TTipoEventoNFe::Cancelamento, QStringLiteral("/ignorado")));
    EXPECT_TRUE(TEmissorNFe::ArquivoEvento().endsWith(nota.Chave() + QStringLiteral("-eve-canc.xml")));

    e->GetACBrNFe()->NotasFiscais.clear();
    e->GetACBrNFe()->Eventos.clear();
    TReturnBoolean r = e->CarregarPelaChave(txNFe, nota.Chave(), QString());
    ASSERT_FALSE(r.HasError) << r.Mensage.toStdString();
    ASSERT_EQ(1, e->GetACBrNFe()->NotasFiscais.size());
    EXPECT_EQ(QStringLiteral("135240000012345"), e->GetACBrNFe()->NotasFiscais.first().Protocolo->nProt);
    r = e->CarregarPelaChave(txCancelamento, nota.Chave(), QString());
    ASSERT_FALSE(r.HasError) << r.Mensage.toStdString();
    EXPECT_EQ(TTipoEventoNFe::Cancelamento, e->GetACBrNFe()->Eventos.first().tpEvento);

    r = e->CarregarPelaChave(txCCe, nota.Chave(), QStringLiteral("1"));
    EXPECT_EQ(QStringLiteral("Arquivo não encontrado."), r.Mensage);
    QFile ruim(Arquivo(QStringLiteral("ruim.xml")));
    ASSERT_TRUE(ruim.open(QIODevice::WriteOnly));
    ruim.write("<NFe><infNFe>");
    ruim.close();
    r = e->LerArquivoXML(ruim.fileName());
    EXPECT_TRUE(r.HasError);
    EXPECT_EQ(QStringLiteral("Arquivo não é válido."), r.Mensage);
    EXPECT_TRUE(e->GetACBrNFe()->NotasFiscais.isEmpty());
    EXPECT_TRUE(TEmissorNFe::ArquivoXML().isEmpty());
}

TEST_F(EmissorNFeTest, BusinessRulesCheckSchemaKeyTotalsDatesAndParties)
{
    REQUIRE_TEST_DB();
    EmissorTeste *e = Emissor();
    auto semAssinatura = [] {
        TNotaNFe n = NotaTeste::Nota();
        n.Raiz.Remover(QStringLiteral("Signature"));
        return n;
    };
    e->GetACBrNFe()->NotasFiscais = {semAssinatura()};
    QString erros;
    EXPECT_TRUE(e->ValidarRegrasdeNegocios(erros)) << erros.toStdString();
    EXPECT_TRUE(erros.isEmpty());

    struct Case
    {
        const char *erro;
        std::function<void(TNoXML &)> mudar;
    };
    const Case cases[] = {
        {"O dígito verificador (cDV) não corresponde à chave de acesso.",
         [](TNoXML &inf) {
             TNoXML *dv = inf.Filho(QStringLiteral("ide/cDV"));
             dv->Texto = QString::number((dv->Texto.toInt() + 1) % 10);
         }},
        {"A chave de acesso não corresponde aos dados da nota.",
         [](TNoXML &inf) { inf.Filho(QStringLiteral("ide/nNF"))->Texto = QStringLiteral("124"); }},
        {"Valor total da nota (vNF) difere da soma dos totais.",
         [](TNoXML &inf) { inf.Filho(QStringLiteral("total/ICMSTot/vNF"))->Texto = QStringLiteral("1.00"); }},
        {"Total dos produtos (vProd) difere da soma dos itens.",
         [](TNoXML &inf) { inf.Filho(QStringLiteral("det/prod/vProd"))->Texto = QStringLiteral("1.00"); }},
        {"Soma dos pagamentos menos o troco difere do valor da nota.",
         [](TNoXML &inf) { inf.Filho(QStringLiteral("pag/detPag/vPag"))->Texto = QStringLiteral("10.00"); }},
        {"A data de emissão está no futuro.",
         [](TNoXML &inf) {
             inf.Filho(QStringLiteral("ide/dhEmi"))->Texto = QStringLiteral("2099-01-15T10:30:00-03:00");
         }},
        {"CPF do destinatário inválido.",
         [](TNoXML &inf) { inf.Filho(QStringLiteral("dest/CPF"))->Texto = QStringLiteral("12345678900"); }},
        {"Inscrição estadual do emitente inválida.",
         [](TNoXML &inf) { inf.Filho(QStringLiteral("emit/IE"))->Texto = QStringLiteral("110042490115"); }},
        {"linha", [](TNoXML &inf) { inf.Filho(QStringLiteral("emit/CRT"))->Texto = QStringLiteral("7"); }},
        // A total that mirrors an item field is the items' sum: the CSOSN 102 items carry no ICMS.
        {"Total vICMS (1.25) difere da soma dos itens (0.00).",
         [](TNoXML &inf) { inf.Filho(QStringLiteral("total/ICMSTot/vICMS"))->Texto = QStringLiteral("1.25"); }},
        {"Total vFCPST (2.60) difere da soma dos itens (0.00).",
         [](TNoXML &inf) { inf.Filho(QStringLiteral("total/ICMSTot/vFCPST"))->Texto = QStringLiteral("2.60"); }},
        {"Total vPIS (0.00) difere da soma dos itens (1.65).",
         [](TNoXML &inf) {
             TNoXML &pis = *inf.Filho(QStringLiteral("det/imposto/PIS"));
             pis.Remover(QStringLiteral("PISNT"));
             pis.Grupo(QStringLiteral("PISAliq"))
                 .Campo(QStringLiteral("CST"), QStringLiteral("01"))
                 .Dec(QStringLiteral("vBC"), Currency(100))
                 .Dec(QStringLiteral("pPIS"), Currency::fromSql(QStringLiteral("1.65")))
                 .Dec(QStringLiteral("vPIS"), Currency::fromSql(QStringLiteral("1.65")));
         }},
    };
    for (const Case &c : cases) {
        TNotaNFe n = semAssinatura();
        c.mudar(n.InfNFe());
        e->GetACBrNFe()->NotasFiscais = {n};
        EXPECT_FALSE(e->ValidarRegrasdeNegocios(erros)) << c.erro;
        EXPECT_TRUE(erros.contains(QString::fromUtf8(c.erro))) << c.erro << "\n" << erros.toStdString();
    }
}

TSituacaoNFe Situacao(TSituacaoNFe::TEstado estado, const QString &cStat, const QString &chave = {})
{
    TSituacaoNFe s;
    s.Estado = estado;
    s.cStat = cStat;
    s.xMotivo = QStringLiteral("motivo ") + cStat;
    if (estado == TSituacaoNFe::TEstado::Autorizada) {
        s.Protocolo = NotaTeste::Protocolo(chave);
    }
    return s;
}

TEST_F(EmissorNFeTest, ANoteIsPendingUntilTheAnswerIsDefinite)
{
    REQUIRE_TEST_DB();
    EmissorTeste *e = Emissor();
    const TNotaNFe nota = NotaTeste::Nota();
    const QString chave = nota.Chave();
    const QString pendente = e->GetCaminhoPendente(chave).Value;
    const QString arquivo = e->GetCaminhoXML(txNFe, chave, QString()).Value;

    // Time-out: the exact bytes sent stay as the pending file.
    e->GetACBrNFe()->NotasFiscais = {nota};
    e->respostasEnvio = {Situacao(TSituacaoNFe::TEstado::Indefinida, QString())};
    TReturnBoolean r = e->Enviar(1, false, true);
    EXPECT_TRUE(r.HasError);
    ASSERT_EQ(1, e->enviados.size());
    EXPECT_TRUE(e->consultados.isEmpty());
    EXPECT_EQ(QString::fromUtf8(e->enviados.first()), Ler(pendente));
    EXPECT_FALSE(QFileInfo::exists(arquivo));

    // Still undecided at the authority: nothing is sent again.
    e->respostasConsulta = {Situacao(TSituacaoNFe::TEstado::Indefinida, QStringLiteral("108"))};
    r = e->Enviar(1, false, true);
    EXPECT_TRUE(r.HasError);
    EXPECT_EQ(1, e->enviados.size());
    EXPECT_TRUE(QFileInfo::exists(pendente));

    // The authority does not know it: the same bytes go again, and the authorisation is kept.
    e->respostasConsulta = {Situacao(TSituacaoNFe::TEstado::Desconhecida, QStringLiteral("217"))};
    e->respostasEnvio = {Situacao(TSituacaoNFe::TEstado::Autorizada, QStringLiteral("100"), chave)};
    r = e->Enviar(1, false, true);
    EXPECT_FALSE(r.HasError) << r.Mensage.toStdString();
    ASSERT_EQ(2, e->enviados.size());
    EXPECT_EQ(e->enviados[0], e->enviados[1]);
    EXPECT_TRUE(Ler(arquivo).contains(QStringLiteral("<nProt>135240000012345</nProt>")));
    // Authorised, the mark stays until the caller has put the movement in effect.
    EXPECT_TRUE(QFileInfo::exists(pendente));
    e->EsquecerEnvio(chave);
    EXPECT_FALSE(QFileInfo::exists(pendente));
}

TEST_F(EmissorNFeTest, APendingNoteTheAuthorityAuthorisedIsNotSentAgain)
{
    REQUIRE_TEST_DB();
    EmissorTeste *e = Emissor();
    const TNotaNFe nota = NotaTeste::Nota();
    e->GetACBrNFe()->NotasFiscais = {nota};
    e->respostasEnvio = {Situacao(TSituacaoNFe::TEstado::Indefinida, QString())};
    e->Enviar(1, false, true);
    e->respostasConsulta = {Situacao(TSituacaoNFe::TEstado::Autorizada, QStringLiteral("100"), nota.Chave())};
    const TReturnBoolean r = e->Enviar(1, false, true);
    EXPECT_FALSE(r.HasError) << r.Mensage.toStdString();
    EXPECT_EQ(1, e->enviados.size());
    EXPECT_TRUE(QFileInfo::exists(e->GetCaminhoXML(txNFe, nota.Chave(), QString()).Value));
    // Found authorised, the mark stays until the movement is in effect: another try asks again.
    EXPECT_TRUE(QFileInfo::exists(e->GetCaminhoPendente(nota.Chave()).Value));
    e->respostasConsulta = {Situacao(TSituacaoNFe::TEstado::Autorizada, QStringLiteral("100"), nota.Chave())};
    EXPECT_FALSE(e->Enviar(1, false, true).HasError);
    EXPECT_EQ(1, e->enviados.size());
    e->EsquecerEnvio(nota.Chave());
    EXPECT_FALSE(QFileInfo::exists(e->GetCaminhoPendente(nota.Chave()).Value));

    // A pending note the authority denied is not sent again and its pending file goes.
    TNotaNFe negada = NotaTeste::Nota(55, 776);
    e->GetACBrNFe()->NotasFiscais = {negada};
    e->respostasEnvio = {Situacao(TSituacaoNFe::TEstado::Indefinida, QString())};
    e->Enviar(1, false, true);
    e->respostasConsulta = {Situacao(TSituacaoNFe::TEstado::Encerrada, QStringLiteral("302"))};
    EXPECT_EQ(QStringLiteral("302 - motivo 302"), e->Enviar(1, false, true).Mensage);
    EXPECT_EQ(2, e->enviados.size());
    EXPECT_FALSE(QFileInfo::exists(e->GetCaminhoPendente(negada.Chave()).Value));

    // A definite refusal ends the pending file too; a 3.10 note is not sent at all.
    TNotaNFe outra = NotaTeste::Nota(55, 777);
    e->GetACBrNFe()->NotasFiscais = {outra};
    e->respostasEnvio = {Situacao(TSituacaoNFe::TEstado::Encerrada, QStringLiteral("225"))};
    EXPECT_TRUE(e->Enviar(1, false, true).HasError);
    EXPECT_FALSE(QFileInfo::exists(e->GetCaminhoPendente(outra.Chave()).Value));
    TNotaNFe antiga = NotaTeste::Nota(65, 778);
    antiga.InfNFe().Atributo(QStringLiteral("versao"), QStringLiteral("3.10"));
    e->GetACBrNFe()->NotasFiscais = {antiga};
    const int antes = e->enviados.size();
    const TReturnBoolean recusa = e->Enviar(1, false, true);
    EXPECT_TRUE(recusa.HasError);
    EXPECT_TRUE(recusa.Mensage.contains(QStringLiteral("3.10")));
    EXPECT_EQ(antes, e->enviados.size());
}

TEST_F(EmissorNFeTest, ANoteTheRuleCheckFlagsIsNeitherSentNorKept)
{
    REQUIRE_TEST_DB();
    EmissorTeste *e = Emissor();
    // A total ICMS over items that carry none, as the authority would refuse it.
    TNotaNFe nota = NotaTeste::Nota(55, 780);
    nota.InfNFe().Filho(QStringLiteral("total/ICMSTot/vICMS"))->Texto = QStringLiteral("1.25");
    const QString chave = nota.Chave();
    e->GetACBrNFe()->NotasFiscais = {nota};
    e->respostasEnvio = {Situacao(TSituacaoNFe::TEstado::Autorizada, QStringLiteral("100"), chave)};
    const TReturnBoolean r = e->Enviar(1, false, true);
    EXPECT_TRUE(r.HasError);
    EXPECT_FALSE(r.Value);
    EXPECT_TRUE(r.Mensage.contains(QStringLiteral("Total vICMS (1.25) difere da soma dos itens (0.00).")))
        << r.Mensage.toStdString();
    EXPECT_TRUE(e->enviados.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(e->GetCaminhoPendente(chave).Value));
    EXPECT_FALSE(QFileInfo::exists(e->GetCaminhoXML(txNFe, chave, QString()).Value));

    // The same note with its totals right goes, and is kept once authorised.
    e->GetACBrNFe()->NotasFiscais = {NotaTeste::Nota(55, 780)};
    const TReturnBoolean certa = e->Enviar(1, false, true);
    EXPECT_FALSE(certa.HasError) << certa.Mensage.toStdString();
    EXPECT_EQ(1, e->enviados.size());
    EXPECT_TRUE(QFileInfo::exists(e->GetCaminhoXML(txNFe, chave, QString()).Value));
}

// The web services as a script: each call records its request and answers the next text, or
// fails with the reason when the answer is empty.
class ServicoRoteiro : public IServicoWebNFe
{
public:
    QList<QByteArray> respostas;
    QList<QByteArray> pedidos;
    std::optional<QByteArray> Responder(const QByteArray &pedido, QString &erro)
    {
        pedidos << pedido;
        const QByteArray r = respostas.isEmpty() ? QByteArray() : respostas.takeFirst();
        if (r.isEmpty()) {
            erro = QStringLiteral("Falha de comunicação com o serviço.");
            return std::nullopt;
        }
        return r;
    }
    std::optional<QByteArray> RecepcaoEvento(const TConfiguracaoNFe &, const QByteArray &p, QString &erro) override
    {
        return Responder(p, erro);
    }
    std::optional<QByteArray> DistribuicaoDFe(const TConfiguracaoNFe &, const QByteArray &p, QString &erro) override
    {
        return Responder(p, erro);
    }
};

QByteArray RetEvento(const char *cStat, const char *motivo)
{
    return QByteArray("<retEnvEvento versao=\"1.00\" xmlns=\"http://www.portalfiscal.inf.br/nfe\"><idLote>1</idLote>"
                      "<tpAmb>2</tpAmb><verAplic>AN</verAplic><cOrgao>91</cOrgao><cStat>128</cStat><xMotivo>Lote"
                      "</xMotivo><retEvento versao=\"1.00\"><infEvento><tpAmb>2</tpAmb><verAplic>AN</verAplic>"
                      "<cOrgao>91</cOrgao><cStat>") +
           cStat + "</cStat><xMotivo>" + motivo + "</xMotivo></infEvento></retEvento></retEnvEvento>";
}

QByteArray RetDist(const char *cStat, const char *motivo, const QByteArray &docZip = {})
{
    return QByteArray("<retDistDFeInt versao=\"1.01\" xmlns=\"http://www.portalfiscal.inf.br/nfe\"><tpAmb>2</tpAmb>"
                      "<verAplicDFe>1</verAplicDFe><cStat>") +
           cStat + "</cStat><xMotivo>" + motivo + "</xMotivo><dhResp>2024-01-16T09:00:00-03:00</dhResp>" +
           (docZip.isEmpty() ? QByteArray()
                             : "<loteDistDFeInt><docZip NSU=\"1\" schema=\"procNFe_v4.00.xsd\">" + docZip +
                                   "</docZip></loteDistDFeInt>") +
           "</retDistDFeInt>";
}

TEST_F(EmissorNFeTest, AwarenessAndDownloadGoThroughTheWebServices)
{
    REQUIRE_TEST_DB();
    auto servico = std::make_shared<ServicoRoteiro>();
    TEmissorNFe::SetServicoWeb(servico);
    EmissorTeste *e = Emissor();
    const TNotaNFe nota = NotaTeste::Nota();
    const QString chave = nota.Chave();

    servico->respostas = {RetEvento("135", "Evento registrado e vinculado a NF-e"), RetEvento("573", "Duplicidade")};
    TReturnBoolean c = e->ConfirmaDestNFe(chave);
    EXPECT_FALSE(c.HasError);
    EXPECT_TRUE(c.Value);
    EXPECT_EQ(QStringLiteral("Evento registrado e vinculado a NF-e"), c.Mensage);
    // The request is valid but for the signature, which the transmitters' layer adds.
    QStringList erros;
    TValidadorSchemaNFe::Validar(servico->pedidos.first(), NotaTeste::PastaSchemas(),
                                 QStringLiteral("envConfRecebto_v1.00.xsd"), erros);
    ASSERT_EQ(1, erros.size()) << erros.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(erros.first().contains(QStringLiteral("Signature")));
    EXPECT_TRUE(servico->pedidos.first().contains("<tpEvento>210210</tpEvento>"));
    EXPECT_TRUE(servico->pedidos.first().contains("<cOrgao>91</cOrgao>"));
    c = e->ConfirmaDestNFe(chave);
    EXPECT_TRUE(c.HasError);
    EXPECT_FALSE(c.Value);
    EXPECT_EQ(QStringLiteral("Duplicidade"), c.Mensage);

    // Download: the first document inflated; status 137 asks to wait; a failure says why.
    const QByteArray proc = [&] {
        TNotaNFe n = nota;
        n.Protocolo = NotaTeste::Protocolo(chave);
        return n.Gravar();
    }();
    QByteArray gz(int(compressBound(uLong(proc.size())) + 64), '\0');
    z_stream z{};
    deflateInit2(&z, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 16 + MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
    z.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(proc.constData()));
    z.avail_in = uInt(proc.size());
    z.next_out = reinterpret_cast<Bytef *>(gz.data());
    z.avail_out = uInt(gz.size());
    deflate(&z, Z_FINISH);
    gz.resize(int(z.total_out));
    deflateEnd(&z);
    servico->pedidos.clear();
    servico->respostas = {RetDist("138", "Documento localizado", gz.toBase64()),
                          RetDist("137", "Nenhum documento localizado"), QByteArray()};
    TReturnString d = e->DownloadNFe(chave);
    ASSERT_FALSE(d.HasError) << d.Mensage.toStdString();
    EXPECT_EQ(QString::fromUtf8(proc), d.Value);
    EXPECT_TRUE(servico->pedidos.first().contains("<cUFAutor>35</cUFAutor>"));
    EXPECT_TRUE(TValidadorSchemaNFe::Validar(servico->pedidos.first(), NotaTeste::PastaSchemas(),
                                             QStringLiteral("distDFeInt_v1.01.xsd"), erros))
        << erros.join(QLatin1Char('\n')).toStdString();
    d = e->DownloadNFe(chave);
    EXPECT_TRUE(d.HasError);
    EXPECT_EQ(QStringLiteral("Nenhum documento localizado, aguarde a Sefaz liberar o documento para download."),
              d.Mensage);
    d = e->DownloadNFe(chave);
    EXPECT_EQ(QStringLiteral("Falha de comunicação com o serviço."), d.Mensage);
    d = e->DownloadNFe(chave.left(43) + QStringLiteral("X"));
    EXPECT_TRUE(d.HasError);
    EXPECT_EQ(3, servico->pedidos.size()) << "an invalid key asks nothing";
    TEmissorNFe::SetServicoWeb(nullptr);
}

TEST(UEmissorNFe, StatusTexts)
{
    EXPECT_EQ(QStringLiteral("Enviando dados da NFe..."), TextoStatusNFe(TStatusNFe::Enviando));
    EXPECT_EQ(QStringLiteral("Enviando pedido de Inutilização..."), TextoStatusNFe(TStatusNFe::Inutilizando));
    EXPECT_EQ(QStringLiteral("Enviando Carta de Correção..."), TextoStatusNFe(TStatusNFe::CartaCorrecao));
    EXPECT_TRUE(TextoStatusNFe(TStatusNFe::Ocioso).isEmpty());
}

} // namespace

} // namespace Teste_UEmissorNFe
