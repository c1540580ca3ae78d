// Coupons as the equipment returns them, shared by the CF-e document tests and the drivers' tests.
#pragma once

namespace CuponsTeste {

// An authorised coupon as the equipment returns it (the signature shortened).
const char *const CupomAutorizado =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?><CFe><infCFe Id=\"CFe35240614200166000166599000040190001234567891\" "
    "versao=\"0.07\" versaoDadosEnt=\"0.07\" versaoSB=\"010000\"><ide><cUF>35</cUF><cNF>456789</cNF><mod>59</mod>"
    "<nserieSAT>900004019</nserieSAT><nCFe>000123</nCFe><dEmi>20240603</dEmi><hEmi>143015</hEmi><cDV>1</cDV>"
    "<tpAmb>2</tpAmb><CNPJ>16716114000172</CNPJ><signAC>SGR-SAT SISTEMA DE GESTAO E RETAGUARDA DO SAT</signAC>"
    "<assinaturaQRCODE>Q1JDb2RlQXNzaW5hdHVyYQ==</assinaturaQRCODE><numeroCaixa>001</numeroCaixa></ide><emit>"
    "<CNPJ>14200166000166</CNPJ><xNome>PET SHOP AMIGO FIEL LTDA</xNome><xFant>AMIGO FIEL</xFant><enderEmit>"
    "<xLgr>AV PAULISTA</xLgr><nro>1000</nro><xCpl>LOJA 2</xCpl><xBairro>BELA VISTA</xBairro><xMun>SAO PAULO</xMun>"
    "<CEP>01310100</CEP></enderEmit><IE>111111111111</IE><cRegTrib>3</cRegTrib><indRatISSQN>N</indRatISSQN></emit>"
    "<dest><CPF>14808815893</CPF><xNome>Maria &amp; Filhos</xNome></dest><det nItem=\"1\"><prod><cProd>1001</cProd>"
    "<cEAN>7891000315507</cEAN><xProd>RAÇÃO PREMIUM CÃES 3KG</xProd><NCM>23091000</NCM><CFOP>5102</CFOP>"
    "<uCom>UN</uCom><qCom>2.0000</qCom><vUnCom>45.90</vUnCom><vProd>91.80</vProd><indRegra>A</indRegra>"
    "<vDesc>1.80</vDesc><vItem>88.34</vItem><vRatDesc>1.66</vRatDesc></prod><imposto><vItem12741>19.61</vItem12741>"
    "<ICMS><ICMS00><Orig>0</Orig><CST>00</CST><pICMS>18.00</pICMS><vICMS>15.90</vICMS></ICMS00></ICMS><PIS><PISAliq>"
    "<CST>01</CST><vBC>88.34</vBC><pPIS>0.0165</pPIS><vPIS>1.46</vPIS></PISAliq></PIS><COFINS><COFINSAliq><CST>01</CST>"
    "<vBC>88.34</vBC><pCOFINS>0.0760</pCOFINS><vCOFINS>6.71</vCOFINS></COFINSAliq></COFINS></imposto></det>"
    "<det nItem=\"2\"><prod><cProd>2002</cProd><xProd>SHAMPOO</xProd><CFOP>5405</CFOP><uCom>FR</uCom>"
    "<qCom>1.5000</qCom><vUnCom>12.345</vUnCom><vProd>18.52</vProd><indRegra>T</indRegra><vItem>18.18</vItem>"
    "<vRatDesc>0.34</vRatDesc><obsFiscoDet xCampoDet=\"Cod. CEST\"><xTextoDet>2001600</xTextoDet></obsFiscoDet></prod>"
    "<imposto><ICMS><ICMS40><Orig>1</Orig><CST>60</CST></ICMS40></ICMS><PIS><PISNT><CST>04</CST></PISNT></PIS><COFINS>"
    "<COFINSNT><CST>04</CST></COFINSNT></COFINS></imposto><infAdProd>sem enxágue</infAdProd></det><total><ICMSTot>"
    "<vICMS>15.90</vICMS><vProd>110.32</vProd><vDesc>1.80</vDesc><vPIS>1.46</vPIS><vCOFINS>6.71</vCOFINS>"
    "<vPISST>0.00</vPISST><vCOFINSST>0.00</vCOFINSST><vOutro>0.00</vOutro></ICMSTot><vCFe>106.52</vCFe><DescAcrEntr>"
    "<vDescSubtot>2.00</vDescSubtot></DescAcrEntr><vCFeLei12741>22.06</vCFeLei12741></total><pgto><MP><cMP>01</cMP>"
    "<vMP>60.00</vMP></MP><MP><cMP>03</cMP><vMP>50.00</vMP><cAdmC>999</cAdmC></MP><vTroco>3.48</vTroco></pgto>"
    "<infAdic><infCpl>Pedido #55</infCpl><obsFisco xCampo=\"xCampo1\"><xTexto>xTexto1</xTexto></obsFisco></infAdic>"
    "</infCFe><Signature xmlns=\"http://www.w3.org/2000/09/xmldsig#\"><SignedInfo><CanonicalizationMethod "
    "Algorithm=\"http://www.w3.org/TR/2001/REC-xml-c14n-20010315\"/></SignedInfo><SignatureValue>c2lnbmF0dXJl"
    "</SignatureValue></Signature></CFe>";

const char *const CupomCancelamento =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?><CFeCanc><infCFe Id=\"CFe35240614200166000166599000040190001244567893\" "
    "chCanc=\"CFe35240614200166000166599000040190001234567891\" versao=\"0.07\"><dEmi>20240603</dEmi>"
    "<hEmi>143015</hEmi><ide><cUF>35</cUF><cNF>456789</cNF><mod>59</mod><nserieSAT>900004019</nserieSAT>"
    "<nCFe>000124</nCFe><dEmi>20240603</dEmi><hEmi>144500</hEmi><cDV>3</cDV><CNPJ>16716114000172</CNPJ>"
    "<signAC>SGR-SAT SISTEMA DE GESTAO E RETAGUARDA DO SAT</signAC><assinaturaQRCODE>UVJDYW5j</assinaturaQRCODE>"
    "<numeroCaixa>001</numeroCaixa></ide><emit><CNPJ>14200166000166</CNPJ><xNome>PET SHOP AMIGO FIEL LTDA</xNome>"
    "<enderEmit><xLgr>AV PAULISTA</xLgr><nro>1000</nro><xBairro>BELA VISTA</xBairro><xMun>SAO PAULO</xMun>"
    "<CEP>01310100</CEP></enderEmit><IE>111111111111</IE></emit><dest><CPF>14808815893</CPF></dest><total>"
    "<vCFe>106.52</vCFe></total><infAdic><obsFisco xCampo=\"xCampo1\"><xTexto>xTexto1</xTexto></obsFisco></infAdic>"
    "</infCFe><Signature xmlns=\"http://www.w3.org/2000/09/xmldsig#\"/></CFeCanc>";

} // namespace CuponsTeste
