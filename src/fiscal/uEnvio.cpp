#include "fiscal/uEnvio.h"

#include "core/DateHelpers.h"
#include "core/Exception.h"
#include "core/UConexao.h"
#include "core/UMensagens.h"
#include "fiscal/uSqlParametros.h"

#include <QDir>
#include <QFile>
#include <QList>
#include <QSqlQuery>
#include <QTemporaryFile>
#include <filesystem>
#include <system_error>
#include <unistd.h>

namespace P = uSqlParametros;

namespace {

constexpr int uEnvio_MaximoRps = 999;

TRegimeTributacao uEnvio_Regime(int tributacaoIss)
{
    switch (tributacaoIss) {
    case 1:
        return TRegimeTributacao::rtNormal;
    case 2:
        return TRegimeTributacao::rtEstimativa;
    case 3:
    case 5:
        return TRegimeTributacao::rtImuneIsento;
    case 4:
        return TRegimeTributacao::rtNaoIncidente;
    case 6:
        return TRegimeTributacao::rtMEI;
    case 7:
        return TRegimeTributacao::rtSimplesNacional;
    default:
        throw Exception(QStringLiteral("Informe o regime tributário do prestador"));
    }
}

QString uEnvio_Texto(const QSqlQuery &q, const char *campo)
{
    return P::LerTexto(q.value(QLatin1String(campo)));
}

Currency uEnvio_Moeda(const QSqlQuery &q, const char *campo)
{
    return P::LerMoeda(q.value(QLatin1String(campo)));
}

} // namespace

TEnvio::TEnvio(TConexao *conector) : fConector(conector)
{
    if (!conector) {
        throw EParamError(QStringLiteral("Informe um conector"));
    }
}

TEnvio::~TEnvio()
{
    Descartar();
}

void TEnvio::LerNoBD()
{
    try {
        Mensagem(QStringLiteral("Abrindo tabelas"));
        QSqlQuery q = P::NovaConsulta(*fConector);
        // A second workstation sending at the same moment waits here and then finds these
        // documents sent: no document goes into two batches.
        // A document waiting, or a sent one with an item numbered after it went out (that item's
        // receipt alone goes in this batch; the ones already sent never go twice).
        P::Executar(q, QStringLiteral("SELECT s.idServico FROM servicos s WHERE s.statusRps = 'A' OR "
                                      "(s.statusRps IN ('E', 'R') AND EXISTS (SELECT 1 FROM servicos_itens i WHERE "
                                      "i.idServico = s.idServico AND i.rpsPendente = 'S')) ORDER BY s.idServico "
                                      "FOR UPDATE"));
        P::Executar(q, QStringLiteral("SELECT\n  i.idServico\n  ,s.dtEmissao\n  ,COUNT(*) qtdeItens\n  ,s.statusRps\n"
                                      "FROM servicos_itens i\n  JOIN servicos s ON (s.idServico = i.idServico)\n"
                                      "WHERE\n  (s.statusRps = 'A' OR (s.statusRps IN ('E', 'R') AND "
                                      "i.rpsPendente = 'S'))\n  AND i.numRps IS NOT NULL\n"
                                      "GROUP BY i.idServico\nORDER BY i.idServico"));
        struct Documento
        {
            qint64 id;
            QDate emissao;
            int itens;
            bool enviado; // sent before: only its pending items go
        };
        QList<Documento> documentos;
        while (q.next()) {
            documentos.append({P::LerInteiro(q.value(0)), P::LerData(q.value(1)), int(P::LerInteiro(q.value(2))),
                               P::LerTexto(q.value(3)) != QLatin1String("A")});
        }

        QSqlQuery itens = P::NovaConsulta(*fConector);
        P::Preparar(
            itens, QStringLiteral(
                       "SELECT pr.pSN, IF(se.cancelado = 'S' OR si.cancelado = 'S', 'S', 'N') AS cancelado, pr.idCnae, "
                       "si.codVerRps, si.vCOFINS, se.dtEmissao, si.deducoes, si.descCondicional, si.descIncondicional, "
                       "se.issRetido, COALESCE(se.motivoCancelamento, si.motivoCancelamento) AS motivoCancelamento, "
                       "pe.codCidade, si.obs, si.outrasRetencoes, si.vPIS, si.vIRRF, si.vINSS, si.vCSLL, si.numRps, "
                       "pr.codServico, pr.nome, si.qtde, si.valUn, pe.bairro, pe.cep, pe.cpfCnpj, pe.complemento, "
                       "pe.email, pe.logradouro, pe.razaoSocial, pe.numero, pe.tel\n"
                       "FROM servicos_itens si\n  JOIN servicos se ON (se.idservico = si.idServico)\n"
                       "  JOIN produtos pr ON (pr.idProduto = si.idProduto)\n"
                       "  JOIN pessoas  pe ON (pe.idPessoa = se.idPessoa)\n"
                       "WHERE si.idServico = :idServico AND (:todos = 1 OR si.rpsPendente = 'S')\n"
                       "ORDER BY si.numRps"));

        Mensagem(QStringLiteral("Lendo NFSe(s) pendente(s)"));
        ConfigurarProgresso(0, int(documentos.size()), 0);
        QDate primeira;
        QDate ultima;
        struct Tomado
        {
            qint64 id;
            int pendentes; // the pending items of a sent document; 0 for a waiting one
        };
        QList<Tomado> tomados;
        for (const Documento &d : documentos) {
            if (Datas::IsZeroDate(d.emissao)) {
                ShowMessageBox(QStringLiteral("A data de emissão do serviço de ID ") + QString::number(d.id) +
                                   QStringLiteral(" esta em brando."),
                               QStringLiteral("Envio de RPS"), MsgFlags::Information);
                // The run takes no document at all: nothing has been marked yet.
                fListaRPS.Clear();
                tomados.clear();
                break;
            }
            if (d.itens > uEnvio_MaximoRps - fListaRPS.Count()) {
                break;
            }
            if (primeira.isValid() && d.emissao.month() != primeira.month()) {
                continue;
            }
            if (!primeira.isValid() || primeira > d.emissao) {
                primeira = d.emissao;
            }
            if (!ultima.isValid() || ultima < d.emissao) {
                ultima = d.emissao;
            }
            itens.bindValue(QStringLiteral(":idServico"), P::Inteiro(d.id));
            itens.bindValue(QStringLiteral(":todos"), d.enviado ? 0 : 1);
            P::Executar(itens);
            while (itens.next()) {
                auto r = std::make_unique<TRpsDTL>();
                r->SetAliquotaSN(uEnvio_Moeda(itens, "pSN"));
                r->SetInsentivoCultural(false);
                r->SetINSS(uEnvio_Moeda(itens, "vINSS"));
                r->SetCancelado(uEnvio_Texto(itens, "cancelado") == QLatin1String("S"));
                r->SetCNAE(uEnvio_Texto(itens, "idCnae"));
                r->SetNFSeCodVer(uEnvio_Texto(itens, "codVerRps"));
                r->SetCOFINS(uEnvio_Moeda(itens, "vCOFINS"));
                r->SetCSLL(uEnvio_Moeda(itens, "vCSLL"));
                r->SetDataEmissao(P::LerData(itens.value(QStringLiteral("dtEmissao"))));
                r->SetDeducoes(uEnvio_Moeda(itens, "deducoes"));
                r->SetDescontoCondicional(uEnvio_Moeda(itens, "descCondicional"));
                r->SetDescontoIncondicional(uEnvio_Moeda(itens, "descIncondicional"));
                r->SetIRRF(uEnvio_Moeda(itens, "vIRRF"));
                r->SetISSRetido(uEnvio_Texto(itens, "issRetido") == QLatin1String("S"));
                r->SetCidade(fPrestador.CodCidade);
                r->SetLogradouro(fPrestador.Logradouro);
                r->SetCodigoUF(fPrestador.CodCidade.left(2));
                r->SetMotivoCancelamento(uEnvio_Texto(itens, "motivoCancelamento"));
                const QString cidadeTomador = uEnvio_Texto(itens, "codCidade");
                r->SetNaturezaOperacao(cidadeTomador == fPrestador.CodCidade ? TTributacao::tNoMunicipio
                                                                             : TTributacao::tForaMunicipio);
                // CRT 1 and 2 are in the Simples Nacional, and so is CRT 4, its MEI.
                r->SetSimplesNacional(fPrestador.CRT == 1 || fPrestador.CRT == 2 || fPrestador.CRT == 4);
                r->SetObservacao(uEnvio_Texto(itens, "obs"));
                r->SetOutrasRetencoes(uEnvio_Moeda(itens, "outrasRetencoes"));
                r->SetPIS(uEnvio_Moeda(itens, "vPIS"));
                r->SetRegimeTributacao(uEnvio_Regime(fPrestador.TributacaoIss));
                r->SetRPSNumero(P::LerInteiro(itens.value(QStringLiteral("numRps"))));
                r->SetServicoCodigo(uEnvio_Texto(itens, "codServico"));
                // The batch carries a whole quantity and a unit value of two decimals. A
                // fractional quantity (or a finer unit value) goes as one service of the item's
                // value, the real figures in the description: 1,4 x 120,005 is 1 x 168,01, never
                // 1 x 120,01.
                const Currency qtde = uEnvio_Moeda(itens, "qtde");
                const Currency valUn = uEnvio_Moeda(itens, "valUn");
                QString descricao = uEnvio_Texto(itens, "nome");
                if (qtde.raw() % Currency::Scale == 0 && valUn.rounded(2) == valUn) {
                    r->SetQuantidade(int(qtde.raw() / Currency::Scale));
                    r->SetValorUnitario(valUn);
                } else {
                    descricao +=
                        QStringLiteral(" (%1 x %2)").arg(qtde.toBrazilian(3, false), valUn.toBrazilian(4, false));
                    r->SetQuantidade(1);
                    r->SetValorUnitario((qtde * valUn).rounded(2));
                }
                r->SetDescricao(descricao);
                TTomadorDTL &t = r->Tomador();
                t.SetBairro(uEnvio_Texto(itens, "bairro"));
                t.SetCEP(uEnvio_Texto(itens, "cep"));
                t.SetCidade(cidadeTomador);
                t.SetCpfCnpj(uEnvio_Texto(itens, "cpfCnpj"));
                t.SetComplemento(uEnvio_Texto(itens, "complemento"));
                t.SetEMail(uEnvio_Texto(itens, "email"));
                t.SetLogradouro(uEnvio_Texto(itens, "logradouro"));
                t.SetNome(uEnvio_Texto(itens, "razaoSocial"));
                t.SetNumero(uEnvio_Texto(itens, "numero"));
                t.SetTelefone(uEnvio_Texto(itens, "tel").right(10));
                t.SetUF(cidadeTomador.left(2));
                fListaRPS.Add(r.release());
            }
            tomados.append({d.id, d.enviado ? d.itens : 0});
            Passo();
        }
        if (fListaRPS.IsEmpty()) {
            fCabecalho.SetQuantidade(0);
            return;
        }

        QSqlQuery marca = P::NovaConsulta(*fConector);
        P::Preparar(marca, QStringLiteral("UPDATE servicos SET statusRps = 'E' WHERE idServico = :idServico "
                                          "AND statusRps = 'A'"));
        QSqlQuery pendentes = P::NovaConsulta(*fConector);
        P::Preparar(pendentes, QStringLiteral("UPDATE servicos_itens SET rpsPendente = NULL WHERE idServico = "
                                              ":idServico AND rpsPendente = 'S' AND numRps IS NOT NULL"));
        // A sent document with a new receipt waits again for its answer.
        QSqlQuery reenviado = P::NovaConsulta(*fConector);
        P::Preparar(reenviado, QStringLiteral("UPDATE servicos SET statusRps = 'E' WHERE idServico = :idServico"));
        for (const Tomado &t : tomados) {
            QSqlQuery &u = t.pendentes > 0 ? pendentes : marca;
            u.bindValue(QStringLiteral(":idServico"), P::Inteiro(t.id));
            P::Executar(u);
            if (u.numRowsAffected() != (t.pendentes > 0 ? t.pendentes : 1)) {
                throw Exception(QStringLiteral("O serviço de ID %1 não aguarda mais o envio.").arg(t.id));
            }
            if (t.pendentes > 0) {
                reenviado.bindValue(QStringLiteral(":idServico"), P::Inteiro(t.id));
                P::Executar(reenviado);
            }
        }

        Mensagem(QStringLiteral("Montando cabeçalho"));
        fCabecalho.SetVersao(QStringLiteral("1.0.0"));
        fCabecalho.SetDataInicio(primeira);
        fCabecalho.SetDataFim(ultima);
        fCabecalho.SetQuantidade(fListaRPS.Count());
        fCabecalho.SetProcessamento(TTipoProcessamento::tpProducao);
        Mensagem(QStringLiteral("Leitura concluíSda"));
    } catch (const std::exception &e) {
        Exception::raiseWithPrefix(QStringLiteral("TEnvio.LerNoBD"), P::Mensagem(e));
    }
}

void TEnvio::GravarArquivo(const QString &pasta)
{
    try {
        if (fCabecalho.Quantidade() == 0 || fListaRPS.IsEmpty()) {
            Mensagem(QStringLiteral("Sem NFEs pendentes."), true);
            return;
        }
        Mensagem(QStringLiteral("Criando arquivo de envio"));
        const QDir dir(pasta);
        if (pasta.trimmed().isEmpty() || !dir.exists()) {
            throw Exception(QStringLiteral("A pasta \"") + pasta + QStringLiteral("\" não existe."));
        }
        // The name comes from the numbers alone.
        const QString lote =
            dir.filePath(NomeArquivoRps(fListaRPS.First()->RPSNumero(), fListaRPS.Last()->RPSNumero()));

        QByteArray dados("\xEF\xBB\xBF");
        Mensagem(QStringLiteral("Escrevendo cabeçalho"));
        dados += fCabecalho.ToString().toUtf8() + "\r\n";
        Mensagem(QStringLiteral("Escrevendo NFSe(s)"));
        ConfigurarProgresso(0, int(fListaRPS.Count()), 0);
        for (const TRpsDTL *r : fListaRPS) {
            dados += r->ToString().toUtf8() + "\r\n";
            Passo();
        }

        QTemporaryFile arquivo(dir.filePath(QStringLiteral(".RPS_XXXXXX.tmp")));
        arquivo.setAutoRemove(false);
        if (!arquivo.open()) {
            throw Exception(QStringLiteral("O arquivo de envio não pôde ser criado em \"") + pasta +
                            QStringLiteral("\": ") + arquivo.errorString());
        }
        fArquivoTemporario = arquivo.fileName();
        arquivo.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup |
                               QFileDevice::ReadOther);
        const bool gravado = arquivo.write(dados) == dados.size() && arquivo.flush() && ::fsync(arquivo.handle()) == 0;
        const QString erro = arquivo.errorString();
        arquivo.close();
        if (!gravado) {
            throw Exception(QStringLiteral("O arquivo de envio não pôde ser gravado: ") + erro);
        }
        fArquivoLote = lote;
        Mensagem(QStringLiteral("Criação do arquivo de envio concluida"));
    } catch (const std::exception &e) {
        Descartar();
        Exception::raiseWithPrefix(QStringLiteral("TEnvio.GravarArquivo"), P::Mensagem(e));
    }
}

void TEnvio::Publicar()
{
    if (fArquivoTemporario.isEmpty()) {
        return;
    }
    std::error_code ec;
    std::filesystem::rename(QFile::encodeName(fArquivoTemporario).toStdString(),
                            QFile::encodeName(fArquivoLote).toStdString(), ec);
    if (ec) {
        throw Exception(QStringLiteral("TEnvio.Publicar\rO lote foi gravado em \"") + fArquivoTemporario +
                        QStringLiteral("\", mas não pôde receber o nome \"") + fArquivoLote + QStringLiteral("\": ") +
                        QString::fromLocal8Bit(ec.message().c_str()));
    }
    fArquivoTemporario.clear();
}

void TEnvio::Descartar()
{
    if (!fArquivoTemporario.isEmpty()) {
        QFile::remove(fArquivoTemporario);
        fArquivoTemporario.clear();
    }
}
