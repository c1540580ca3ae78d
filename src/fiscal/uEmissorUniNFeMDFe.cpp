#include "fiscal/uEmissorUniNFeMDFe.h"

#include "core/Exception.h"
#include "core/TextHelpers.h"
#include "core/UCatalogoConfig.h"
#include "core/UMensagens.h"
#include "fiscal/UDocumentoMDFe.h"
#include "fiscal/UDocumentoNFe.h"
#include "fiscal/UXMLNFe.h"
#include "shell/UVariaveisGlobais.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

const QString uEmissorUniNFeMDFe_fim = QStringLiteral("\r\n");
const QString uEmissorUniNFeMDFe_declaracao = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>");
const QString uEmissorUniNFeMDFe_ocupado =
    QStringLiteral("Outra operação de MDF-e está aguardando o UniNFe; tente novamente ao seu término.");
const QString uEmissorUniNFeMDFe_chaveInvalida = QStringLiteral("A chave de acesso do MDF-e é inválida.");

QString uEmissorUniNFeMDFe_Linha(const QString &texto, const QString &recuo = {})
{
    return recuo + texto + uEmissorUniNFeMDFe_fim;
}

QString uEmissorUniNFeMDFe_Elemento(const QString &nome, const QString &valor, const QString &recuo = {})
{
    return uEmissorUniNFeMDFe_Linha(QLatin1Char('<') + nome + QLatin1Char('>') + TrocaArquivosNFe::EscaparXML(valor) +
                                        QStringLiteral("</") + nome + QLatin1Char('>'),
                                    recuo);
}

const TNoXML *uEmissorUniNFeMDFe_Procurar(const TNoXML &no, const QString &nome)
{
    if (no.Nome == nome) {
        return &no;
    }
    for (const auto &f : no.TodosFilhos()) {
        if (const TNoXML *achado = uEmissorUniNFeMDFe_Procurar(*f, nome)) {
            return achado;
        }
    }
    return nullptr;
}

QString uEmissorUniNFeMDFe_Texto(const QVariant &v)
{
    return v.isValid() ? v.toString() : QString();
}

int uEmissorUniNFeMDFe_Inteiro(const QString &texto)
{
    bool ok = false;
    const int v = texto.trimmed().toInt(&ok);
    return ok ? v : 0;
}

QString uEmissorUniNFeMDFe_Pasta(const QString &valor)
{
    return TrocaArquivosNFe::PastaLocal(valor);
}

QString uEmissorUniNFeMDFe_Em(const QString &valor, const QString &nome)
{
    return TrocaArquivosNFe::Caminho(uEmissorUniNFeMDFe_Pasta(valor), nome);
}

// A user's text inside a request: one line, without accents.
QString uEmissorUniNFeMDFe_Justificativa(const QString &motivo)
{
    QString t = motivo;
    for (QChar &c : t) {
        if (c == QLatin1Char('\r') || c == QLatin1Char('\n') || c == QLatin1Char('\t') || c == QLatin1Char('"')) {
            c = QLatin1Char(' ');
        }
    }
    return RemoveAccents(t.trimmed());
}

TProtMDFe uEmissorUniNFeMDFe_Protocolo(const QString &arquivo)
{
    auto tag = [&](const char *nome) {
        return uEmissorUniNFeMDFe_Texto(
                   TEmissorUniNFeMDFe::LerTag(arquivo, TEmissorUniNFeMDFe::tcTexto, QString::fromLatin1(nome), false))
            .trimmed();
    };
    TProtMDFe p;
    p.tpAmb = tag("tpAmb");
    p.verAplic = tag("verAplic");
    p.chMDFe = tag("chMDFe");
    const QVariant dh =
        TEmissorUniNFeMDFe::LerTag(arquivo, TEmissorUniNFeMDFe::tcDataHora, QStringLiteral("dhRecbto"), false);
    p.dhRecbto = dh.isValid() ? DataHoraNFe(dh.toDateTime()) : QString();
    p.nProt = tag("nProt");
    p.digVal = tag("digVal");
    p.cStat = QString::number(uEmissorUniNFeMDFe_Inteiro(tag("cStat")));
    p.xMotivo = uEmissorUniNFeMDFe_Texto(
        TEmissorUniNFeMDFe::LerTag(arquivo, TEmissorUniNFeMDFe::tcTexto, QStringLiteral("xMotivo"), false));
    return p;
}

int uEmissorUniNFeMDFe_TpEmis(const TManifestoMDFe &m)
{
    return qBound(1, m.InfMDFe().Valor(QStringLiteral("ide/tpEmis")).toInt(), 9);
}

void uEmissorUniNFeMDFe_Exigir(const QString &valor, const char *mensagem)
{
    if (!TrocaArquivosNFe::PastaExiste(valor)) {
        throw Exception(QString::fromUtf8(mensagem));
    }
}

} // namespace

TEsperaArquivosNFe &TEmissorUniNFeMDFe::Espera()
{
    static TEsperaArquivosNFe espera{1000, 150, 30, &PausarComEventosNFe, {}};
    return espera;
}

TEmissorMDFe *TEmissorUniNFeMDFe::GetInstance(TConexao &conector, TTipoOperacao tipoOperacao)
{
    if (tipoOperacao != toEnvioEmail) {
        uEmissorUniNFeMDFe_Exigir(Empresa.Enviar, "Informe a pasta de envio do UniNFe.");
        uEmissorUniNFeMDFe_Exigir(Empresa.Enviadas, "Informe a pasta para armazenar as MDFe enviadas do UniNFe.");
        uEmissorUniNFeMDFe_Exigir(Empresa.Recusadas, "Informe a pasta de erro do UniNFe.");
        uEmissorUniNFeMDFe_Exigir(Empresa.Retorno, "Informe a pasta de retorno do UniNFe.");
        uEmissorUniNFeMDFe_Exigir(Empresa.Aguardando, "Informe a pasta de aguardando do UniNFe.");
        uEmissorUniNFeMDFe_Exigir(PastaSchemasMDFe(conector), "Informe a pasta dos schemas da MDFe.");
    }
    TEmissorMDFe *e = CreateInstance<TEmissorUniNFeMDFe>(conector, tipoOperacao);
    if (auto *u = dynamic_cast<TEmissorUniNFeMDFe *>(e)) {
        u->FormatoSubPastas = CfgText(conector, Cfg::InfoGeral_FormatoSubPastas);
        if (u->FormatoSubPastas.trimmed().isEmpty()) {
            u->FormatoSubPastas = QStringLiteral("yyyymm");
        }
        u->UltimoCStat = 0;
    }
    return e;
}

QString TEmissorUniNFeMDFe::Sub(const QDate &data) const
{
    return TrocaArquivosNFe::FormatarSubpasta(FormatoSubPastas, data);
}

bool TEmissorUniNFeMDFe::Ocupar(QString &mensagem) const
{
    if (m_ocupado) {
        mensagem = uEmissorUniNFeMDFe_ocupado;
        return false;
    }
    return true;
}

QVariant TEmissorUniNFeMDFe::LerTag(const QString &arquivo, TTipoCampoRetorno tipo, const QString &tag, bool consulta)
{
    if (tag.isEmpty() || !QFileInfo::exists(arquivo)) {
        return {};
    }
    bool lido = false;
    const QByteArray bytes = TrocaArquivosNFe::LerArquivo(arquivo, &lido);
    if (!lido) {
        return {};
    }
    const std::optional<TNoXML> doc = LerXML(TrocaArquivosNFe::TrocarEntidadesAcentos(bytes));
    if (!doc) {
        return {};
    }
    QStringList grupos = {QStringLiteral("DadosLoteNfe"), QStringLiteral("infRec")};
    if (consulta) {
        grupos << QStringLiteral("retConsSitMDFe");
    }
    grupos << QStringLiteral("protMDFe") << QStringLiteral("retEventoMDFe") << QStringLiteral("retEvento")
           << QStringLiteral("infInut") << QStringLiteral("retConsStatServMDFe");
    const TNoXML *grupo = nullptr;
    for (const QString &g : grupos) {
        grupo = uEmissorUniNFeMDFe_Procurar(*doc, g);
        if (grupo) {
            break;
        }
    }
    if (!grupo) {
        return {};
    }
    const TNoXML *campo = nullptr;
    for (const auto &f : grupo->TodosFilhos()) {
        campo = uEmissorUniNFeMDFe_Procurar(*f, tag);
        if (campo) {
            break;
        }
    }
    if (!campo) {
        return {};
    }
    if (tipo == tcDataHora) {
        const QDateTime dh = LerDataHoraNFe(campo->Texto);
        return dh.isValid() ? QVariant(dh) : QVariant();
    }
    return TrocaArquivosNFe::DecodificarEntidades(campo->Texto);
}

TReturnString TEmissorUniNFeMDFe::CaminhoPelaChave(TTipoXMLMDFe TipoXML, const QString &chave)
{
    TReturnString r;
    r.Mensage = QStringLiteral("Erro desconhecido");
    if (chave.size() != 44) {
        r.Mensage = QStringLiteral("A chave deve conter 44 caracteres");
        return r;
    }
    if (!TrocaArquivosNFe::ChaveMDFeValida(chave)) {
        r.Mensage = uEmissorUniNFeMDFe_chaveInvalida;
        return r;
    }
    QDate data(2000 + chave.mid(2, 2).toInt(), chave.mid(4, 2).toInt(), 1);
    if (!data.isValid()) {
        data = QDate::currentDate();
    }
    const QString sufixo = TipoXML == TTipoXMLMDFe::txMDFe           ? QStringLiteral("-procMDFe.xml")
                           : TipoXML == TTipoXMLMDFe::txCancelamento ? QStringLiteral("_110111_01-procEventoMDFe.xml")
                                                                     : QStringLiteral("_110112_01-procEventoMDFe.xml");
    const QString caminho =
        TrocaArquivosNFe::Caminho(uEmissorUniNFeMDFe_Em(Empresa.Enviadas, Sub(data)), chave + sufixo);
    if (caminho.isEmpty()) {
        r.Mensage = QStringLiteral("Informe a pasta para armazenar as MDFe enviadas do UniNFe.");
        return r;
    }
    r.HasError = false;
    r.Value = caminho;
    r.Mensage.clear();
    return r;
}

TReturnString TEmissorUniNFeMDFe::CaminhoPendente(const QString &chave)
{
    TReturnString r;
    r.Mensage = uEmissorUniNFeMDFe_chaveInvalida;
    if (!TrocaArquivosNFe::ChaveMDFeValida(chave)) {
        return r;
    }
    const QString pasta = uEmissorUniNFeMDFe_Em(Empresa.Enviadas, QStringLiteral("Pendentes"));
    if (pasta.isEmpty()) {
        r.Mensage = QStringLiteral("Informe a pasta para armazenar as MDFe enviadas do UniNFe.");
        return r;
    }
    r.HasError = false;
    r.Value = TrocaArquivosNFe::Caminho(pasta, chave + QStringLiteral("-mdfe-pendente.xml"));
    r.Mensage.clear();
    return r;
}

bool TEmissorUniNFeMDFe::GravarXML(const QString &PathNomeArquivo)
{
    Q_UNUSED(PathNomeArquivo);
    return true;
}

bool TEmissorUniNFeMDFe::GravarEvento(TTipoEventoMDFe TipoEvento, const QString &PathNomeArquivo)
{
    Q_UNUSED(TipoEvento);
    Q_UNUSED(PathNomeArquivo);
    return true;
}

TReturnBoolean TEmissorUniNFeMDFe::Enviar(int ALote, bool Imprimir)
{
    Q_UNUSED(Imprimir);
    m_arquivoAutorizado.clear();
    const auto autorizado = [this](TReturnBoolean &r) {
        if (!m_arquivoAutorizado.isEmpty()) {
            // The component holds the authorised manifest as the outside program archived it.
            const TReturnBoolean lido = LerArquivoXML(m_arquivoAutorizado);
            if (lido.HasError) {
                r.Mensage = lido.Mensage;
            }
        }
    };
    return EnviarPorTroca(
        ALote, {[this](QString &m) { return Ocupar(m); }, &m_ocupado, &m_transmitiu, &m_textoEnvio, autorizado});
}

TSituacaoMDFe TEmissorUniNFeMDFe::TransmitirMDFe(const TManifestoMDFe &manifesto, const QByteArray &xml, int ALote)
{
    Q_UNUSED(ALote);
    m_transmitiu = true;
    TSituacaoMDFe s;
    const QString chave = manifesto.Chave();
    StatusChange(2);
    const QString nome = chave + QStringLiteral("-mdfe.xml");
    const QString arquivoErro = uEmissorUniNFeMDFe_Em(Empresa.Retorno, chave + QStringLiteral("-mdfe.err"));
    const QString arquivoRecusado = uEmissorUniNFeMDFe_Em(Empresa.Recusadas, nome);
    const QString arquivoAutorizado =
        TrocaArquivosNFe::Caminho(uEmissorUniNFeMDFe_Em(Empresa.Enviadas, Sub(manifesto.DataEmissao().date())),
                                  chave + QStringLiteral("-procMDFe.xml"));
    QFile::remove(arquivoErro);
    QFile::remove(arquivoRecusado);
    QString erro;
    if (!TrocaArquivosNFe::GravarArquivo(uEmissorUniNFeMDFe_Em(Empresa.Enviar, nome), xml, &erro)) {
        // Never handed over: nothing can have left.
        m_textoEnvio = erro;
        s.Estado = TSituacaoMDFe::TEstado::Desconhecida;
        s.xMotivo = erro;
        return s;
    }
    const QString retorno = uEmissorUniNFeMDFe_Pasta(Empresa.Retorno);
    const bool respondeu = Espera().Aguardar(Espera().ChecagensEnvio, [&]() {
        if (QFileInfo::exists(arquivoAutorizado)) {
            const std::optional<TManifestoMDFe> autorizado =
                TManifestoMDFe::Ler(TrocaArquivosNFe::LerArquivo(arquivoAutorizado));
            if (!autorizado || !autorizado->Protocolo || autorizado->Chave() != chave ||
                autorizado->Protocolo->chMDFe != chave) {
                // Not readable yet (or not this manifest): nothing else is looked at this round.
                return false;
            }
            s.Estado = TSituacaoMDFe::TEstado::Autorizada;
            s.Protocolo = autorizado->Protocolo;
            s.cStat = autorizado->Protocolo->cStat;
            s.xMotivo = autorizado->Protocolo->xMotivo;
            m_textoEnvio = s.xMotivo;
            m_arquivoAutorizado = arquivoAutorizado;
            return true;
        }
        if (QFileInfo::exists(arquivoRecusado) && !QFileInfo::exists(arquivoErro)) {
            // The refusal is found through the batch and its receipt; only digits become names.
            QString lote = uEmissorUniNFeMDFe_Texto(
                               LerTag(TrocaArquivosNFe::Caminho(retorno, chave + QStringLiteral("-num-lot.xml")),
                                      tcTexto, QStringLiteral("NumeroLoteGerado"), false))
                               .trimmed()
                               .rightJustified(15, QLatin1Char('0'));
            QString recibo;
            if (TrocaArquivosNFe::SoDigitos(lote) && lote.size() == 15) {
                recibo = uEmissorUniNFeMDFe_Texto(
                             LerTag(TrocaArquivosNFe::Caminho(retorno, lote + QStringLiteral("-rec.xml")), tcTexto,
                                    QStringLiteral("nRec"), false))
                             .trimmed();
            }
            QString cStat, xMotivo;
            if (TrocaArquivosNFe::SoDigitos(recibo) && recibo.size() <= 20) {
                const QString proRec = TrocaArquivosNFe::Caminho(retorno, recibo + QStringLiteral("-pro-rec.xml"));
                cStat = uEmissorUniNFeMDFe_Texto(LerTag(proRec, tcTexto, QStringLiteral("cStat"), false)).trimmed();
                xMotivo = uEmissorUniNFeMDFe_Texto(LerTag(proRec, tcTexto, QStringLiteral("xMotivo"), false));
            }
            UltimoCStat = uEmissorUniNFeMDFe_Inteiro(cStat);
            s.Estado = TSituacaoMDFe::TEstado::Encerrada;
            s.cStat = cStat;
            s.xMotivo = xMotivo;
            m_textoEnvio = xMotivo;
            return true;
        }
        if (QFileInfo::exists(arquivoErro)) {
            // The outside program could not process the request: whether it left is not known,
            // so the pending file stays and the next send asks first.
            s.Estado = TSituacaoMDFe::TEstado::Indefinida;
            s.xMotivo = TrocaArquivosNFe::Decodificar(TrocaArquivosNFe::LerArquivo(arquivoErro));
            m_textoEnvio = s.xMotivo;
            return true;
        }
        return false;
    });
    if (!respondeu) {
        s.Estado = TSituacaoMDFe::TEstado::Indefinida;
        s.xMotivo = QStringLiteral("ERRO AO EMITIR MANIFESTO: Tempo de resposta excedido.");
        m_textoEnvio = s.xMotivo;
    }
    return s;
}

// The situation is asked by key whatever the emission type: consSitMDFe 3.00 takes tpAmb, xServ
// and chMDFe only (a tpEmis makes the request invalid), and the request is checked against that
// schema before it leaves, as every other request is.
TEmissorUniNFeMDFe::TConsultaArquivo TEmissorUniNFeMDFe::Consultar(const QString &chave, int /*tpEmis*/)
{
    TConsultaArquivo c;
    const QString resposta = uEmissorUniNFeMDFe_Em(Empresa.Retorno, chave + QStringLiteral("-sit.xml"));
    const QString relatorio = uEmissorUniNFeMDFe_Em(Empresa.Retorno, chave + QStringLiteral("-sit.err"));
    QFile::remove(relatorio);
    QFile::remove(resposta);
    const QString quatro = QStringLiteral("    ");
    const QString pedido =
        uEmissorUniNFeMDFe_Linha(uEmissorUniNFeMDFe_declaracao) +
        uEmissorUniNFeMDFe_Linha(
            QStringLiteral("<consSitMDFe xmlns=\"%1\" versao=\"%2\">").arg(NamespaceMDFe, VersaoMDFe)) +
        uEmissorUniNFeMDFe_Elemento(QStringLiteral("tpAmb"), QString::number(Empresa.Ambiente), quatro) +
        uEmissorUniNFeMDFe_Elemento(QStringLiteral("xServ"), QStringLiteral("CONSULTAR"), quatro) +
        uEmissorUniNFeMDFe_Elemento(QStringLiteral("chMDFe"), chave, quatro) +
        uEmissorUniNFeMDFe_Linha(QStringLiteral("</consSitMDFe>"));
    const QString pastaSchemas = GetACBrMDFe()->Configuracoes.PastaSchemas;
    QStringList errosSchema;
    if (!TValidadorSchemaNFe::Validar(pedido.toUtf8(), pastaSchemas.isEmpty() ? PastaSchemasMDFePadrao() : pastaSchemas,
                                      QStringLiteral("consSitMDFe_v3.00.xsd"), errosSchema)) {
        c.Fim = TConsultaArquivo::Falha;
        c.xMotivo = QStringLiteral("Pedido de consulta do MDFe inválido:\r") + errosSchema.join(QLatin1Char('\r'));
        return c;
    }
    if (!TrocaArquivosNFe::GravarArquivo(uEmissorUniNFeMDFe_Em(Empresa.Enviar, chave + QStringLiteral("-ped-sit.xml")),
                                         pedido.toUtf8(), &c.xMotivo)) {
        c.Fim = TConsultaArquivo::Falha;
        return c;
    }
    const bool respondeu = Espera().Aguardar(Espera().ChecagensOutras, [&]() {
        if (QFileInfo::exists(resposta)) {
            StatusChange(3);
            c.Fim = TConsultaArquivo::Resposta;
            c.cStat = uEmissorUniNFeMDFe_Texto(LerTag(resposta, tcTexto, QStringLiteral("cStat"), true)).trimmed();
            c.xMotivo = uEmissorUniNFeMDFe_Texto(LerTag(resposta, tcTexto, QStringLiteral("xMotivo"), true));
            c.arquivo = resposta;
            return true;
        }
        if (QFileInfo::exists(relatorio)) {
            c.Fim = TConsultaArquivo::Erro;
            c.xMotivo = QStringLiteral("Erro ao Consultar MDFe\r") +
                        TrocaArquivosNFe::Decodificar(TrocaArquivosNFe::LerArquivo(relatorio));
            return true;
        }
        return false;
    });
    if (!respondeu) {
        c.Fim = TConsultaArquivo::TempoEsgotado;
        c.xMotivo = QStringLiteral("ERRO AO TENTAR VERIFICAR MDFE: Tempo de resposta excedido.");
    }
    return c;
}

QString TEmissorUniNFeMDFe::Arquivar(TManifestoMDFe &manifesto, const QByteArray &xmlEnviado,
                                     const TProtMDFe &protocolo)
{
    const QString chave = manifesto.Chave();
    const QString pasta = uEmissorUniNFeMDFe_Em(Empresa.Enviadas, Sub(manifesto.DataEmissao().date()));
    if (pasta.isEmpty()) {
        return QStringLiteral("Informe a pasta para armazenar as MDFe enviadas do UniNFe.");
    }
    QDir().mkpath(pasta);
    const QString proc = TrocaArquivosNFe::Caminho(pasta, chave + QStringLiteral("-procMDFe.xml"));
    manifesto.Protocolo = protocolo;
    m_arquivoAutorizado = proc;
    // The outside program's own authorised file carries its signature: never overwritten.
    const std::optional<TManifestoMDFe> existente = TManifestoMDFe::Ler(TrocaArquivosNFe::LerArquivo(proc));
    if (existente && existente->Chave() == chave && existente->Protocolo && existente->Protocolo->chMDFe == chave) {
        return {};
    }
    QString erro;
    TManifestoMDFe semProtocolo = manifesto;
    semProtocolo.Protocolo.reset();
    const QByteArray xml =
        xmlEnviado.isEmpty() ? semProtocolo.GravarMDFe(GetACBrMDFe()->Configuracoes.RemoverAcentos) : xmlEnviado;
    if (!TrocaArquivosNFe::GravarArquivo(TrocaArquivosNFe::Caminho(pasta, chave + QStringLiteral("-mdfe.xml")), xml,
                                         &erro)) {
        return erro;
    }
    if (!TrocaArquivosNFe::GravarArquivo(proc, manifesto.Gravar(GetACBrMDFe()->Configuracoes.RemoverAcentos), &erro)) {
        return erro;
    }
    return {};
}

TSituacaoMDFe TEmissorUniNFeMDFe::ConsultarSituacao(const QString &chave)
{
    TSituacaoMDFe s;
    if (!TrocaArquivosNFe::ChaveMDFeValida(chave)) {
        s.xMotivo = uEmissorUniNFeMDFe_chaveInvalida;
        return s;
    }
    // The bytes sent are the pending ones; the loaded manifest only when they cannot be read.
    QByteArray enviado;
    std::optional<TManifestoMDFe> manifesto;
    const TReturnString pendente = CaminhoPendente(chave);
    if (!pendente.HasError) {
        enviado = TrocaArquivosNFe::LerArquivo(pendente.Value);
        manifesto = TManifestoMDFe::Ler(enviado);
        if (manifesto && manifesto->Chave() != chave) {
            manifesto.reset();
        }
    }
    if (!manifesto) {
        enviado.clear();
        for (const TManifestoMDFe &m : GetACBrMDFe()->Manifestos) {
            if (m.Chave() == chave) {
                manifesto = m;
                break;
            }
        }
    }
    StatusChange(4);
    const TConsultaArquivo c = Consultar(chave, manifesto ? uEmissorUniNFeMDFe_TpEmis(*manifesto) : 1);
    s.cStat = c.cStat;
    s.xMotivo = c.xMotivo;
    if (c.Fim != TConsultaArquivo::Resposta) {
        return s;
    }
    if (c.cStat == QLatin1String("217")) {
        s.Estado = TSituacaoMDFe::TEstado::Desconhecida;
        return s;
    }
    if (c.cStat != QLatin1String("100") || !manifesto) {
        // Cancelled, closed or anything else: decided by a person, not by this answer.
        return s;
    }
    const TProtMDFe p = uEmissorUniNFeMDFe_Protocolo(c.arquivo);
    if (p.chMDFe != chave || p.cStat != QLatin1String("100")) {
        s.xMotivo = QStringLiteral("A resposta da consulta não traz o protocolo da chave %1.").arg(chave);
        return s;
    }
    const QString erro = Arquivar(*manifesto, enviado, p);
    if (!erro.isEmpty()) {
        s.xMotivo = erro;
        return s;
    }
    s.Estado = TSituacaoMDFe::TEstado::Autorizada;
    s.Protocolo = p;
    return s;
}

TReturnBoolean TEmissorUniNFeMDFe::VerificarMDFe()
{
    TReturnBoolean r;
    r.Clear();
    TManifestoMDFe *const carregado = ManifestoParaVerificar(r);
    if (!carregado || !Ocupar(r.Mensage)) {
        return r;
    }
    TManifestoMDFe &m = *carregado;
    const QString chave = m.Chave();
    TOcupacaoTrocaNFe ocupacao(m_ocupado);
    StatusChange(4);
    const TConsultaArquivo c = Consultar(chave, uEmissorUniNFeMDFe_TpEmis(m));
    r.Mensage = c.xMotivo;
    if (c.Fim != TConsultaArquivo::Resposta) {
        return r;
    }
    r.Value = c.cStat == QLatin1String("100");
    r.HasError = !r.Value;
    if (!r.Value) {
        return r;
    }
    const TProtMDFe p = uEmissorUniNFeMDFe_Protocolo(c.arquivo);
    QString erro;
    if (p.chMDFe != chave) {
        erro = QStringLiteral("A resposta da consulta não traz o protocolo da chave %1.").arg(chave);
    } else {
        const TReturnString pendente = CaminhoPendente(chave);
        QByteArray enviado = pendente.HasError ? QByteArray() : TrocaArquivosNFe::LerArquivo(pendente.Value);
        const std::optional<TManifestoMDFe> guardado = TManifestoMDFe::Ler(enviado);
        if (!guardado || guardado->Chave() != chave) {
            enviado.clear();
        }
        // The mark stays until the manifest is recorded authorised (EncerrarEnvio).
        erro = Arquivar(m, enviado, p);
    }
    if (!erro.isEmpty()) {
        r.HasError = true;
        r.Value = false;
        r.Mensage = erro;
    }
    return r;
}

TReturnBoolean TEmissorUniNFeMDFe::ConsultaServico()
{
    TReturnBoolean r;
    r.Clear();
    if (!Ocupar(r.Mensage)) {
        return r;
    }
    TOcupacaoTrocaNFe ocupacao(m_ocupado);
    StatusChange(1);
    const QString stamp = Espera().Momento().toString(QStringLiteral("yyyyMMddTHHmmss"));
    const QString resposta = uEmissorUniNFeMDFe_Em(Empresa.Retorno, stamp + QStringLiteral("-sta.xml"));
    const QString relatorio = uEmissorUniNFeMDFe_Em(Empresa.Retorno, stamp + QStringLiteral("-sta.err"));
    QFile::remove(relatorio);
    QFile::remove(resposta);
    const QString dois = QStringLiteral("  ");
    const QString pedido =
        uEmissorUniNFeMDFe_Linha(uEmissorUniNFeMDFe_declaracao) +
        uEmissorUniNFeMDFe_Linha(
            QStringLiteral("<consStatServMDFe versao=\"%1\" xmlns=\"%2\">").arg(VersaoMDFe, NamespaceMDFe)) +
        uEmissorUniNFeMDFe_Elemento(QStringLiteral("tpAmb"), QString::number(Empresa.Ambiente), dois) +
        uEmissorUniNFeMDFe_Elemento(QStringLiteral("cUF"), Empresa.CodCidade.trimmed().left(2), dois) +
        uEmissorUniNFeMDFe_Elemento(QStringLiteral("tpEmis"), QStringLiteral("1"), dois) +
        uEmissorUniNFeMDFe_Elemento(QStringLiteral("xServ"), QStringLiteral("STATUS"), dois) +
        uEmissorUniNFeMDFe_Elemento(QStringLiteral("mod"), QStringLiteral("58"), dois) +
        uEmissorUniNFeMDFe_Linha(QStringLiteral("</consStatServMDFe>"));
    if (!TrocaArquivosNFe::GravarArquivo(uEmissorUniNFeMDFe_Em(Empresa.Enviar, stamp + QStringLiteral("-ped-sta.xml")),
                                         pedido.toUtf8(), &r.Mensage)) {
        return r;
    }
    const bool respondeu = Espera().Aguardar(Espera().ChecagensOutras, [&]() {
        if (QFileInfo::exists(resposta)) {
            r.Value = uEmissorUniNFeMDFe_Texto(LerTag(resposta, tcTexto, QStringLiteral("cStat"), false)).trimmed() ==
                      QLatin1String("107");
            r.HasError = !r.Value;
            r.Mensage = uEmissorUniNFeMDFe_Texto(LerTag(resposta, tcTexto, QStringLiteral("xMotivo"), false));
            return true;
        }
        if (QFileInfo::exists(relatorio)) {
            r.Mensage = QStringLiteral("Erro ao Consultar Serviço\r") +
                        TrocaArquivosNFe::Decodificar(TrocaArquivosNFe::LerArquivo(relatorio));
            return true;
        }
        return false;
    });
    if (!respondeu) {
        r.Mensage = QStringLiteral("ERRO AO TENTAR CONSULTAR SERVIÇO: Tempo de resposta excedido.");
    }
    return r;
}

TReturnInteger TEmissorUniNFeMDFe::CancelarMDFe(const QString &motivo)
{
    return Evento(true, motivo, 0, 0);
}

TReturnInteger TEmissorUniNFeMDFe::EncerrarMDFe(int UF, int Cidade)
{
    return Evento(false, QString(), UF, Cidade);
}

TReturnInteger TEmissorUniNFeMDFe::Evento(bool cancelamento, const QString &motivo, int UF, int Cidade)
{
    TReturnInteger r;
    r.HasError = true;
    r.Value = -1;
    r.Mensage = QStringLiteral("Erro desconhecido");
    const QString justificativa = uEmissorUniNFeMDFe_Justificativa(motivo);
    r.Mensage = RecusaPedidoEvento(cancelamento, justificativa, UF, Cidade);
    if (!r.Mensage.isEmpty() || !Ocupar(r.Mensage)) {
        return r;
    }
    r.Mensage = RecusaManifestoEvento(true);
    if (!r.Mensage.isEmpty()) {
        return r;
    }
    const TManifestoMDFe &m = GetACBrMDFe()->Manifestos.first();
    const QString chave = m.Chave();
    const QString cnpj = TrocaArquivosNFe::CnpjLimpo(Empresa.CNPJ);
    const QString nProt = m.Protocolo ? m.Protocolo->nProt.trimmed() : QString();
    TOcupacaoTrocaNFe ocupacao(m_ocupado);
    StatusChange(7);
    const QDateTime agora = Espera().Momento();
    const QString sub = Sub(m.DataEmissao().date());
    const QString pedido = chave + (cancelamento ? QStringLiteral("-env-canc.xml") : QStringLiteral("-eve.xml"));
    const QString autorizado = chave + (cancelamento ? QStringLiteral("_110111_01-procEventoMDFe.xml")
                                                     : QStringLiteral("_110112_01-procEventoMDFe.xml"));
    const QString arquivoAutorizado =
        TrocaArquivosNFe::Caminho(uEmissorUniNFeMDFe_Em(Empresa.Enviadas, sub), autorizado);
    const QString arquivoResposta = uEmissorUniNFeMDFe_Em(Empresa.Retorno, chave + QStringLiteral("-eve.xml"));
    const QString arquivoErro = uEmissorUniNFeMDFe_Em(Empresa.Retorno, chave + QStringLiteral("-eve.err"));
    // A close that fails is marked by this name, not by the request's own.
    const QString arquivoRecusado = uEmissorUniNFeMDFe_Em(
        Empresa.Recusadas, cancelamento ? pedido : chave + QStringLiteral("-ped-cons-mdfe-naoenc.xml"));
    QFile::remove(arquivoRecusado);
    QFile::remove(arquivoResposta);
    QFile::remove(arquivoErro);
    const QString tipo = cancelamento ? QStringLiteral("110111") : QStringLiteral("110112");
    QString x = uEmissorUniNFeMDFe_Linha(uEmissorUniNFeMDFe_declaracao);
    x += uEmissorUniNFeMDFe_Linha(
        QStringLiteral("<eventoMDFe xmlns=\"%1\" versao=\"%2\">").arg(NamespaceMDFe, VersaoMDFe));
    x += uEmissorUniNFeMDFe_Linha(QStringLiteral("<infEvento Id=\"ID") + tipo + chave + QStringLiteral("01\">"));
    x += uEmissorUniNFeMDFe_Elemento(QStringLiteral("cOrgao"), chave.left(2));
    x += uEmissorUniNFeMDFe_Elemento(QStringLiteral("tpAmb"), QString::number(Empresa.Ambiente));
    x += uEmissorUniNFeMDFe_Elemento(QStringLiteral("CNPJ"), cnpj);
    x += uEmissorUniNFeMDFe_Elemento(QStringLiteral("chMDFe"), chave);
    x += uEmissorUniNFeMDFe_Elemento(QStringLiteral("dhEvento"), DataHoraNFe(agora));
    x += uEmissorUniNFeMDFe_Elemento(QStringLiteral("tpEvento"), tipo);
    x += uEmissorUniNFeMDFe_Elemento(QStringLiteral("nSeqEvento"), QStringLiteral("1"));
    x += uEmissorUniNFeMDFe_Linha(QStringLiteral("<detEvento versaoEvento=\"%1\">").arg(VersaoMDFe));
    if (cancelamento) {
        x += uEmissorUniNFeMDFe_Linha(QStringLiteral("<evCancMDFe>"));
        x += uEmissorUniNFeMDFe_Elemento(QStringLiteral("descEvento"), QStringLiteral("Cancelamento"));
        x += uEmissorUniNFeMDFe_Elemento(QStringLiteral("nProt"), nProt);
        x += uEmissorUniNFeMDFe_Elemento(QStringLiteral("xJust"), justificativa);
        x += uEmissorUniNFeMDFe_Linha(QStringLiteral("</evCancMDFe>"));
    } else {
        x += uEmissorUniNFeMDFe_Linha(QStringLiteral("<evEncMDFe>"));
        x += uEmissorUniNFeMDFe_Elemento(QStringLiteral("descEvento"), QStringLiteral("Encerramento"));
        x += uEmissorUniNFeMDFe_Elemento(QStringLiteral("nProt"), nProt);
        x += uEmissorUniNFeMDFe_Elemento(QStringLiteral("dtEnc"), agora.date().toString(QStringLiteral("yyyy-MM-dd")));
        x += uEmissorUniNFeMDFe_Elemento(QStringLiteral("cUF"), QString::number(UF));
        x += uEmissorUniNFeMDFe_Elemento(QStringLiteral("cMun"), QString::number(Cidade));
        x += uEmissorUniNFeMDFe_Linha(QStringLiteral("</evEncMDFe>"));
    }
    x += uEmissorUniNFeMDFe_Linha(QStringLiteral("</detEvento>"));
    x += uEmissorUniNFeMDFe_Linha(QStringLiteral("</infEvento>"));
    x += uEmissorUniNFeMDFe_Linha(QStringLiteral("</eventoMDFe>"));
    if (!TrocaArquivosNFe::GravarArquivo(uEmissorUniNFeMDFe_Em(Empresa.Enviar, pedido), x.toUtf8(), &r.Mensage)) {
        return r;
    }
    const bool respondeu = Espera().Aguardar(Espera().ChecagensOutras, [&]() {
        if (QFileInfo::exists(arquivoAutorizado)) {
            r.Mensage =
                cancelamento ? QStringLiteral("CANCELAMENTO HOMOLOGADO") : QStringLiteral("ENCERRAMENTO HOMOLOGADO");
            r.HasError = false;
            r.Value = 135;
            LerArquivoEvento(arquivoAutorizado);
            return true;
        }
        if (QFileInfo::exists(arquivoResposta)) {
            r.Value = uEmissorUniNFeMDFe_Inteiro(
                uEmissorUniNFeMDFe_Texto(LerTag(arquivoResposta, tcTexto, QStringLiteral("cStat"), false)));
            r.Mensage =
                (cancelamento ? QStringLiteral("CANCELAMENTO RECUSADO\r") : QStringLiteral("ENCERRAMENTO RECUSADO\r")) +
                uEmissorUniNFeMDFe_Texto(LerTag(arquivoResposta, tcTexto, QStringLiteral("xMotivo"), false));
            return true;
        }
        if (QFileInfo::exists(arquivoRecusado)) {
            const QString relatorio = TrocaArquivosNFe::Decodificar(TrocaArquivosNFe::LerArquivo(arquivoErro));
            r.Mensage = cancelamento ? QStringLiteral("Erro ao Enviar Cancelamento")
                                     : QStringLiteral("Erro ao Enviar Encerramento");
            ShowMessageBox(relatorio, cancelamento ? QStringLiteral("Cancelamento") : QStringLiteral("Encerramento"),
                           MsgFlags::Error);
            return true;
        }
        return false;
    });
    if (!respondeu) {
        r.Mensage = cancelamento ? QStringLiteral("ERRO AO TENTAR CANCELAR: Tempo de resposta excedido.")
                                 : QStringLiteral("ERRO AO TENTAR ENCERRAMENTO: Tempo de resposta excedido.");
    }
    return r;
}
