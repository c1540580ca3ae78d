// The promissory note's rules without a database: the kinds a stored value stands for, the
// texts built from the note, the roll line by line (plain texts, pieces of exactly 48 that cut
// words, the number to 7 digits, the due date ending line 7 at column 48) and its bytes, and
// the note on the receipt printer as the recording driver keeps it (logo, banner style, the
// signature right-aligned without its blanks, one closing empty line, accents kept).
#include "MiniImpressoraGravadora.h"
#include "core/CodePages.h"
#include "core/Currency.h"
#include "core/NumberText.h"
#include "finance/UNotaPromissoria.h"

#include <gtest/gtest.h>

namespace Teste_UNotaPromissoria {

namespace {

TNota UNotaPromissoriaTest_Nota()
{
    TNota n;
    n.Numero = 123;
    n.Emissao = QDate(2025, 2, 3);
    n.Vencimento = QDate(2025, 3, 5);
    n.Valor = Currency::fromRaw(12345000); // 1.234,50
    return n;
}

TPessoaNota UNotaPromissoriaTest_Emitente()
{
    return {QStringLiteral("20 - JOÃO DA SILVA"),
            QStringLiteral("123.456.789-09"),
            QStringLiteral("SP"),
            QStringLiteral("Campinas"),
            QStringLiteral("Centro"),
            QStringLiteral("Rua das Flores"),
            QStringLiteral("45")};
}

TPessoaNota UNotaPromissoriaTest_Credor()
{
    return {QStringLiteral("PET SHOP AMIGO LTDA"),
            QStringLiteral("12.345.678/0001-95"),
            QStringLiteral("SP"),
            QStringLiteral("São Paulo"),
            QStringLiteral("Cambuí"),
            QStringLiteral("Rua Coronel Quirino"),
            QStringLiteral("120")};
}

QStringList UNotaPromissoriaTest_Pedacos(const QString &t)
{
    QStringList l;
    for (int i = 0; i < t.size(); i += 48) {
        l << t.mid(i, 48);
    }
    return l;
}

TEST(NotaPromissoria, StoredKinds)
{
    struct Case
    {
        int guardado;
        int usado;
    };
    // Anything outside the list prints an A4 page rather than nothing.
    const Case cases[] = {{-1, 0}, {0, 0}, {1, 1}, {2, 2}, {3, 3}, {4, 4}, {5, 0}, {99, 0}};
    for (const Case &c : cases) {
        EXPECT_EQ(TNotaPromissoria::TipoValido(c.guardado), c.usado) << c.guardado;
    }
    EXPECT_EQ(TNotaPromissoria::TiposImpressao().size(), 5);
    EXPECT_EQ(TNotaPromissoria::TiposImpressao().last(), QStringLiteral("MiniImpressora"));
}

TEST(NotaPromissoria, Texts)
{
    const TNota n = UNotaPromissoriaTest_Nota();
    const TPessoaNota credor = UNotaPromissoriaTest_Credor();
    EXPECT_EQ(TNotaPromissoria::DataPorExtenso(n.Vencimento), QStringLiteral("5 de Março de 2025"));
    EXPECT_EQ(TNotaPromissoria::Numero(n, 10), QStringLiteral("0000000123"));
    EXPECT_EQ(TNotaPromissoria::Numero(n, 7), QStringLiteral("0000123"));
    EXPECT_EQ(TNotaPromissoria::ValorTexto(n), QStringLiteral("1.234,50"));
    EXPECT_EQ(TNotaPromissoria::Endereco(UNotaPromissoriaTest_Emitente()),
              QStringLiteral("Rua das Flores, 45, Centro, Campinas-SP"));
    EXPECT_EQ(TNotaPromissoria::PagavelEm(credor), QStringLiteral("São Paulo - SP"));
    const QString cinco = ValueInWords(Currency(5), false).trimmed();
    const QString ano = ValueInWords(Currency(2025), false).trimmed();
    EXPECT_EQ(TNotaPromissoria::ParagrafoPagina(n, credor),
              QStringLiteral("A(os) ") + cinco + QStringLiteral(" dia(s) de Março de ") + ano +
                  QStringLiteral(" pagar por esta única via de NOTA PROMISSÓRIA a PET SHOP AMIGO LTDA, CPF/CNPJ: "
                                 "12.345.678/0001-95 OU A SUA ORDEM A QUANTIA DE: "));
    EXPECT_EQ(TNotaPromissoria::ParagrafoBobina(n, credor),
              QStringLiteral("A(os) ") + cinco + QStringLiteral(" de Março de ") + ano +
                  QStringLiteral(" pagar por esta única via de NOTA PROMISSÓRIA a PET SHOP AMIGO LTDA, CPF/CNPJ: "
                                 "12.345.678/0001-95 OU A SUA ORDEM A QUANTIA DE ") +
                  ValueInWords(n.Valor, true) + QStringLiteral(" EM MOEDA CORRENTE DESTE PAIS. "));
}

TEST(NotaPromissoria, RollLineByLine)
{
    const TNota n = UNotaPromissoriaTest_Nota();
    TPessoaNota credor = UNotaPromissoriaTest_Credor();
    // A long creditor: the paragraph is cut at exactly 48, inside words.
    credor.Nome = QStringLiteral("COOPERATIVA DOS CRIADORES E TRATADORES DE ANIMAIS DOMÉSTICOS DO INTERIOR");
    const TPessoaNota emitente = UNotaPromissoriaTest_Emitente();
    const QStringList l = TNotaPromissoria::LinhasBobina(n, emitente, credor);

    const QString e48(48, QLatin1Char('*'));
    QStringList esperado;
    esperado << QString() << e48 << QStringLiteral("        N O T A    P R O M I S S O R I A        ") << e48
             << QString() << QStringLiteral("N: 0000123         VENCIMENTO 5 de Marco de 2025")
             << QStringLiteral("                                  VALOR 1.234,50") << QString();
    const QString paragrafo = QStringLiteral("A(os) ") + ValueInWords(Currency(5), false).trimmed() +
                              QStringLiteral(" de Marco de ") + ValueInWords(Currency(2025), false).trimmed() +
                              QStringLiteral(" pagar por esta unica via de NOTA PROMISSORIA a ") +
                              QStringLiteral("COOPERATIVA DOS CRIADORES E TRATADORES DE ANIMAIS DOMESTICOS DO "
                                             "INTERIOR, CPF/CNPJ: 12.345.678/0001-95 OU A SUA ORDEM A QUANTIA DE ") +
                              ValueInWords(n.Valor, true) + QStringLiteral(" EM MOEDA CORRENTE DESTE PAIS. ");
    esperado << UNotaPromissoriaTest_Pedacos(paragrafo) << QString();
    esperado << QStringLiteral("PAGAVEL EM: São Paulo - SP") << QStringLiteral("EMITENTE:   20 - JOAO DA SILVA")
             << QStringLiteral("CPF/CNPJ:   123.456.789-09")
             << UNotaPromissoriaTest_Pedacos(QStringLiteral("ENDERECO:   Rua das Flores, 45, Centro, Campinas-SP"))
             << QString() << QString() << QString()
             << QStringLiteral(" 3 de Fevereiro de 2025 ________________________")
             << QStringLiteral("                         assinatura do emitente") << QString() << QString() << QString()
             << QString();
    EXPECT_EQ(l.join(QLatin1Char('\n')).toStdString(), esperado.join(QLatin1Char('\n')).toStdString());
    EXPECT_EQ(l.at(5).size(), 48);
    EXPECT_TRUE(l.at(5).endsWith(QStringLiteral("5 de Marco de 2025")));
    EXPECT_EQ(l.at(6).size(), 48);
    // Every paragraph piece but the last is exactly 48 long, and some cut falls inside a word.
    const QStringList pedacos = UNotaPromissoriaTest_Pedacos(paragrafo);
    ASSERT_GE(pedacos.size(), 3);
    bool cortouPalavra = false;
    for (int i = 0; i + 1 < pedacos.size(); ++i) {
        EXPECT_EQ(pedacos.at(i).size(), 48);
        cortouPalavra = cortouPalavra ||
                        (!pedacos.at(i).endsWith(QLatin1Char(' ')) && !pedacos.at(i + 1).startsWith(QLatin1Char(' ')));
    }
    EXPECT_TRUE(cortouPalavra);

    QByteArray bytes("\x1b\x4d\x0f\r\n");
    for (const QString &linha : esperado) {
        bytes += CodificarWin1252(linha) + "\r\n";
    }
    EXPECT_EQ(TNotaPromissoria::BytesBobina(n, emitente, credor), bytes);
    // The texts that are not plain keep their accents, in Windows-1252.
    EXPECT_TRUE(bytes.contains(QByteArray("S\xe3o Paulo")));
}

TEST(NotaPromissoria, ReceiptPrinter)
{
    const auto gravacao = std::make_shared<TGravacaoImpressora>();
    const TNota n = UNotaPromissoriaTest_Nota();
    const TPessoaNota emitente = UNotaPromissoriaTest_Emitente();
    const TPessoaNota credor = UNotaPromissoriaTest_Credor();
    {
        TMiniImpressoraGravadora driver(gravacao);
        TNotaPromissoria::ImprimirMiniImpressora(driver, n, emitente, credor);
    }
    ASSERT_EQ(gravacao->Trabalhos.size(), 1);
    const TTrabalhoGravado &t = gravacao->Ultimo();
    ASSERT_FALSE(t.Itens.isEmpty());
    EXPECT_EQ(t.Itens.first().Tipo, TItemGravado::TTipo::Imagem);
    EXPECT_EQ(t.Contar(TItemGravado::TTipo::Imagem), 1);

    const QStringList textos = t.Textos();
    const QList<TItemGravado> banner = t.LinhasCom(QStringLiteral("NOTA PROMISSORIA"));
    ASSERT_EQ(banner.size(), 1);
    EXPECT_EQ(banner.first().Texto, QStringLiteral("NOTA PROMISSORIA"));
    EXPECT_EQ(banner.first().Alinhamento(), TAlinhamento::Centralizado);
    EXPECT_EQ(banner.first().Densidade(), TDensidade::Expandido);
    EXPECT_TRUE(banner.first().Negrito());
    EXPECT_TRUE(banner.first().DuplaAltura());
    EXPECT_EQ(textos.at(0), QString(48, QLatin1Char('*')));
    EXPECT_EQ(textos.at(2), QString(48, QLatin1Char('*')));
    // Accents kept on the receipt printer.
    EXPECT_EQ(textos.at(4), QStringLiteral("N: 0000123         VENCIMENTO 5 de Março de 2025"));
    EXPECT_TRUE(textos.join(QString()).contains(QStringLiteral("única via de NOTA PROMISSÓRIA")));
    EXPECT_TRUE(textos.contains(QStringLiteral("EMITENTE:   20 - JOÃO DA SILVA")));

    const QList<TItemGravado> assinatura = t.LinhasCom(QStringLiteral("assinatura do emitente"));
    ASSERT_EQ(assinatura.size(), 1);
    EXPECT_EQ(assinatura.first().Texto, QStringLiteral("assinatura do emitente"));
    EXPECT_EQ(assinatura.first().Alinhamento(), TAlinhamento::ADireita);
    // One empty line closes the note.
    ASSERT_GE(textos.size(), 2);
    EXPECT_EQ(textos.at(textos.size() - 2), QStringLiteral("assinatura do emitente"));
    EXPECT_EQ(textos.last(), QString());
}

} // namespace

} // namespace Teste_UNotaPromissoria
